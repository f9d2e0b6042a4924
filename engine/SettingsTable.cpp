/*
 * Gives run-time access to the constant rows: by id through plain indexing, or by store through
 * lists sorted at compile time. A key lookup walks its store's list, while reading, writing and
 * filling the panel go through the function pointers in the row. Nothing here keeps state of its
 * own; what changes is the caller's engine or snapshot.
 */
#include "engine/SettingsTable.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/SettingRows.h"

namespace {

// Entries past count stay null, so a reader must stop at count, as the span from SettingsIn does.
struct StoreOrder {
    std::array<const SettingRow*, kSettingCount> rows{};
    std::size_t count = 0;
};

constexpr StoreOrder MakeStoreOrder(SettingStore store) {
    StoreOrder order;
    for (const SettingRow& row : kSettingRows)
        if (row.Key(store) != nullptr) order.rows[order.count++] = &row;
    const int column = static_cast<int>(store);
    // Row order is not store order: among the options, keepAspectRatio (13) follows loop (12),
    // though its row comes earlier.
    std::sort(order.rows.begin(), order.rows.begin() + order.count,
              [column](const SettingRow* a, const SettingRow* b) {
                  return a->keys[column].position < b->keys[column].position;
              });
    return order;
}

constexpr StoreOrder kStoreOrders[kSettingStoreCount] = {
    MakeStoreOrder(SettingStore::SettingFile),
    MakeStoreOrder(SettingStore::Options),
    MakeStoreOrder(SettingStore::ControlStored),
    MakeStoreOrder(SettingStore::ControlProperty),
};

}  // namespace

const char* SettingRow::KeywordOf(std::int32_t value) const {
    for (const SettingKeyword& keyword : keywords)
        if (keyword.value == value) return keyword.text;
    // Reachable for an enumeration row, whose values are stored unchecked, so callers must handle
    // null.
    return nullptr;
}

bool SettingRow::ValueOf(std::string_view text, std::int32_t& value) const {
    for (const SettingKeyword& keyword : keywords) {
        if (text == keyword.text) {
            value = keyword.value;
            return true;
        }
    }
    // The caller's value is left untouched here.
    return false;
}

std::span<const SettingRow> SettingRows() {
    return kSettingRows;
}

const SettingRow& FindSetting(SettingId id) {
    return kSettingRows[static_cast<int>(id)];
}

std::span<const SettingRow* const> SettingsIn(SettingStore store) {
    const StoreOrder& order = kStoreOrders[static_cast<int>(store)];
    return {order.rows.data(), order.count};
}

const SettingRow* FindSettingByKey(SettingStore store, std::string_view key) {
    for (const SettingRow* row : SettingsIn(store))
        if (key == row->Key(store)) return row;
    return nullptr;
}

SettingValue GetSetting(const StereoEngine& engine, SettingId id) {
    return FindSetting(id).get(engine);
}

void SetSetting(StereoEngine& engine, SettingId id, const SettingValue& value) {
    FindSetting(id).set(engine, value);
}

// Rows without a showInPanel function are skipped, and their getters are not called.
void ShowSettingsInPanel(const StereoEngine& engine, overlay::StatisticsSnapshot& snapshot) {
    for (const SettingRow& row : kSettingRows)
        if (row.showInPanel != nullptr) row.showInPanel(snapshot, row.get(engine));
}
