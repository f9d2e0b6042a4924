// Duovue.Player: a GtkBin with a native window of its own, whose X11 id is the parent the
// control is put in place in. The control's canvas joins the widget as its child (the control
// does that for a parent that a GTK container of the host's process owns), so that GTK
// routes the pointer to it and delivers keys to the widget that has the focus: the widget's
// key handler hands them to the control's TranslateAccelerator, as a host's pre-translation.
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "control/gtk/ControlClass.h"
#include "control/gtk/PlayerCall.h"
#include "control/gtk/Values.h"

namespace duovuegtk {
class PlayerSite;
}

struct _DuovuePlayer {
    GtkBin parent_instance;
    IDispatch* control;
    IDuvuInPlaceObject* inPlace;  // while in place
    IConnectionPoint* events;
    std::uint32_t cookie;
    duovuegtk::PlayerSite* site;
    DuvuRect rect;                  // the control's place, the widget's whole window
    int clientWidth, clientHeight;  // the control's client size when last measured
};

G_DEFINE_TYPE(DuovuePlayer, duovue_player, GTK_TYPE_BIN)
// clang-format off
G_DEFINE_QUARK(duovue-player-error-quark, duovue_player_error)
// clang-format on

namespace duovuegtk {

namespace {

// One GObject property for each property of the control's dispatch interface; its id is
// its index here plus one.
struct PropertyRow {
    const DuvuMemberDesc* member;
    const ValueKind* kind;
    GParamSpec* spec;
};
std::vector<PropertyRow> gProperties;

// One signal for each event without arguments.
struct SignalRow {
    DISPID id;
    guint signal;
    bool resizes;  // the event that tells of a new client size
};
std::vector<SignalRow> gSignals;

struct ModifierRow {
    GdkModifierType gdk;
    std::uint32_t control;
};
constexpr ModifierRow kModifiers[] = {
    {GDK_SHIFT_MASK, DUVU_KEY_SHIFT},
    {GDK_CONTROL_MASK, DUVU_KEY_CTRL},
    {GDK_MOD1_MASK, DUVU_KEY_ALT},
};

bool SizeChanged(DuovuePlayer* self);

}  // namespace

// The host side the control sees: its in-place site and its event sink. It outlives the
// player if the control keeps it longer; the player then is null and nothing is done.
class PlayerSite final : public IDispatch, public IDuvuInPlaceSite {
  public:
    explicit PlayerSite(DuovuePlayer* player) : player_(player) {}
    void Forget() { player_ = nullptr; }

    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        if (!iid || !out) return E_POINTER;
        *out = nullptr;
        const DuvuTypeDesc* events = TheControlClass().events;
        if (DuvuGuidEqual(iid, &IID_IDuvuInPlaceSite)) {
            *out = static_cast<IDuvuInPlaceSite*>(this);
        } else if (DuvuGuidEqual(iid, &IID_IUnknown) || DuvuGuidEqual(iid, &IID_IDispatch) ||
                   (events && DuvuGuidEqual(iid, &events->guid))) {
            *out = static_cast<IDispatch*>(this);
        } else {
            return E_NOINTERFACE;
        }
        ++refs_;
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        const std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(unsigned* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const DuvuGuid*, const char* const*, unsigned, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    // An event: the control's picture or size changed, so the natural size is asked again,
    // and the event's signal is emitted.
    HRESULT Invoke(DISPID id, const DuvuGuid*, LCID, std::uint16_t, DISPPARAMS*, VARIANT*, void*,
                   unsigned*) override {
        if (!player_) return S_OK;
        SizeChanged(player_);
        gtk_widget_queue_resize(GTK_WIDGET(player_));
        for (const SignalRow& row : gSignals)
            if (row.id == id) g_signal_emit(player_, row.signal, 0);
        return S_OK;
    }
    // A click in the control: the widget takes the focus, which makes the control active.
    HRESULT OnRequestUIActivate() override {
        if (player_) gtk_widget_grab_focus(GTK_WIDGET(player_));
        if (player_ && player_->inPlace) player_->inPlace->UIActivate();
        return S_OK;
    }

  private:
    ~PlayerSite() = default;
    DuovuePlayer* player_;
    std::uint32_t refs_ = 1;
};

namespace {

bool Fail(GError** error, HRESULT hr, const std::string& what) {
    g_set_error(error, DUOVUE_PLAYER_ERROR, hr, "%s: %s", what.c_str(), StatusText(hr).c_str());
    return false;
}

HRESULT Get(DuovuePlayer* self, const PropertyRow& row, GValue* value) {
    if (!self->control) return E_UNEXPECTED;
    VARIANT out;
    DuvuVariantInit(&out);
    HRESULT hr = CallMember(self->control, row.member->id, DISPATCH_PROPERTYGET, nullptr, 0, &out);
    if (SUCCEEDED(hr)) hr = row.kind->fromVariant(out, *value);
    DuvuVariantClear(&out);
    return hr;
}

// `value` is of the property's type.
HRESULT Put(DuovuePlayer* self, const PropertyRow& row, const GValue* value) {
    if (!self->control) return E_UNEXPECTED;
    VARIANT in;
    DuvuVariantInit(&in);
    HRESULT hr = row.kind->toVariant(*value, in);
    if (SUCCEEDED(hr))
        hr = CallMember(self->control, row.member->id, DISPATCH_PROPERTYPUT, &in, 1, nullptr);
    DuvuVariantClear(&in);
    return hr;
}

const PropertyRow* RowOf(GParamSpec* spec) {
    for (const PropertyRow& row : gProperties)
        if (row.spec == spec) return &row;
    return nullptr;
}

// The control's own integer property `name`, 0 when it has none.
int IntegerOf(DuovuePlayer* self, const char* name) {
    DISPID id = DISPID_UNKNOWN;
    VARIANT out;
    DuvuVariantInit(&out);
    if (!self->control || FAILED(self->control->GetIDsOfNames(nullptr, &name, 1, 0, &id)) ||
        FAILED(CallMember(self->control, id, DISPATCH_PROPERTYGET, nullptr, 0, &out)) ||
        FAILED(DuvuVariantChangeType(&out, &out, VT_I4)))
        return 0;
    return out.u.lVal;
}

// Whether the control's client size is other than when last asked.
bool SizeChanged(DuovuePlayer* self) {
    const int width = IntegerOf(self, "ClientWidth"), height = IntegerOf(self, "ClientHeight");
    const bool changed = width != self->clientWidth || height != self->clientHeight;
    self->clientWidth = width;
    self->clientHeight = height;
    return changed;
}

void InPlaceActivate(DuovuePlayer* self) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(self));
    if (!self->control || !GDK_IS_X11_WINDOW(window)) {
        g_warning("Duovue.Player: the control needs an X11 window%s",
                  self->control ? "" : " and a control");
        return;
    }
    gdk_window_ensure_native(window);
    IDuvuInPlaceObject* inPlace = nullptr;
    HRESULT hr =
        self->control->QueryInterface(&IID_IDuvuInPlaceObject, reinterpret_cast<void**>(&inPlace));
    if (SUCCEEDED(hr))
        hr = inPlace->InPlaceActivate(GDK_WINDOW_XID(window), &self->rect,
                                      static_cast<IDuvuInPlaceSite*>(self->site));
    if (FAILED(hr)) {
        g_warning("Duovue.Player: the control cannot be put in place: %s", StatusText(hr).c_str());
        if (inPlace) inPlace->Release();
        return;
    }
    self->inPlace = inPlace;
    // Files given before the window existed are measured only once the control has one: the
    // host hears of the new size as the control's event would have told it.
    if (SizeChanged(self)) {
        gtk_widget_queue_resize(GTK_WIDGET(self));
        for (const SignalRow& row : gSignals)
            if (row.resizes) g_signal_emit(self, row.signal, 0);
    }
}

void InPlaceDeactivate(DuovuePlayer* self) {
    if (!self->inPlace) return;
    self->inPlace->InPlaceDeactivate();
    self->inPlace->Release();
    self->inPlace = nullptr;
}

void Connect(DuovuePlayer* self) {
    const DuvuTypeDesc* events = TheControlClass().events;
    IConnectionPointContainer* container = nullptr;
    if (!events || FAILED(self->control->QueryInterface(&IID_IConnectionPointContainer,
                                                        reinterpret_cast<void**>(&container))))
        return;
    if (SUCCEEDED(container->FindConnectionPoint(&events->guid, &self->events)) &&
        FAILED(self->events->Advise(static_cast<IDispatch*>(self->site), &self->cookie))) {
        self->events->Release();
        self->events = nullptr;
    }
    container->Release();
}

// ---- the widget -------------------------------------------------------------------------

void Realize(GtkWidget* widget) {
    auto* self = DUOVUE_PLAYER(widget);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    gtk_widget_set_realized(widget, TRUE);
    GdkWindowAttr attributes{};
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.x = allocation.x;
    attributes.y = allocation.y;
    attributes.width = allocation.width;
    attributes.height = allocation.height;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.visual = gtk_widget_get_visual(widget);
    attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK |
                            GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                            GDK_FOCUS_CHANGE_MASK;
    GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes,
                                       GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
    gtk_widget_register_window(widget, window);
    gtk_widget_set_window(widget, window);
    self->rect = {0, 0, std::max(allocation.width, 1), std::max(allocation.height, 1)};
    InPlaceActivate(self);
}

void Unrealize(GtkWidget* widget) {
    // The control's canvas leaves with its window, before the widget's own window goes.
    InPlaceDeactivate(DUOVUE_PLAYER(widget));
    GTK_WIDGET_CLASS(duovue_player_parent_class)->unrealize(widget);
}

void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
    auto* self = DUOVUE_PLAYER(widget);
    gtk_widget_set_allocation(widget, allocation);
    if (gtk_widget_get_realized(widget))
        gdk_window_move_resize(gtk_widget_get_window(widget), allocation->x, allocation->y,
                               allocation->width, allocation->height);
    const DuvuRect rect = {0, 0, std::max(allocation->width, 1), std::max(allocation->height, 1)};
    if (self->inPlace && (rect.width != self->rect.width || rect.height != self->rect.height)) {
        self->rect = rect;
        self->inPlace->SetObjectRect(&rect);
    }
    // The canvas fills the widget's window.
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
        child && gtk_widget_get_visible(child)) {
        GtkAllocation inside = {0, 0, rect.width, rect.height};
        gtk_widget_get_preferred_size(child, nullptr, nullptr);
        gtk_widget_size_allocate(child, &inside);
    }
}

// Containers that give a child its minimum size rather than its natural one: placing ones
// (fixed, layout) and a viewport, which scrolls a child larger than itself.
constexpr GType (*kMinimumSizers[])() = {gtk_fixed_get_type, gtk_layout_get_type,
                                         gtk_viewport_get_type};

bool SizedByMinimum(GtkWidget* widget) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (!parent) return false;
    for (auto type : kMinimumSizers)
        if (G_TYPE_CHECK_INSTANCE_TYPE(parent, type())) return true;
    return false;
}

// The natural size is the picture's (the control's client size); the widget may be given
// any other, except where a container would give it its minimum: there the picture's size is
// that too (a minimum of one pixel left the picture a pixel there).
void Measure(DuovuePlayer* self, const char* name, gint* minimum, gint* natural) {
    *natural = std::max(IntegerOf(self, name), 1);
    *minimum = SizedByMinimum(GTK_WIDGET(self)) ? *natural : 1;
}
void PreferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
    Measure(DUOVUE_PLAYER(widget), "ClientWidth", minimum, natural);
}
void PreferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
    Measure(DUOVUE_PLAYER(widget), "ClientHeight", minimum, natural);
}
void PreferredWidthForHeight(GtkWidget* widget, gint, gint* minimum, gint* natural) {
    PreferredWidth(widget, minimum, natural);
}
void PreferredHeightForWidth(GtkWidget* widget, gint, gint* minimum, gint* natural) {
    PreferredHeight(widget, minimum, natural);
}
GtkSizeRequestMode RequestMode(GtkWidget*) {
    return GTK_SIZE_REQUEST_CONSTANT_SIZE;
}

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton*) {
    gtk_widget_grab_focus(widget);
    return FALSE;
}

gboolean OnFocusIn(GtkWidget* widget, GdkEventFocus* event) {
    auto* self = DUOVUE_PLAYER(widget);
    if (self->inPlace) self->inPlace->UIActivate();
    return GTK_WIDGET_CLASS(duovue_player_parent_class)->focus_in_event(widget, event);
}

// The host's pre-translation: a key the control takes goes no further.
gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event) {
    auto* self = DUOVUE_PLAYER(widget);
    if (self->inPlace) {
        DuvuKey key{event->keyval, 0};
        for (const ModifierRow& row : kModifiers)
            if (event->state & row.gdk) key.modifiers |= row.control;
        self->inPlace->UIActivate();
        if (self->inPlace->TranslateAccelerator(&key) == S_OK) return TRUE;
    }
    return GTK_WIDGET_CLASS(duovue_player_parent_class)->key_press_event(widget, event);
}

void Destroy(GtkWidget* widget) {
    auto* self = DUOVUE_PLAYER(widget);
    InPlaceDeactivate(self);
    if (self->events) {
        self->events->Unadvise(self->cookie);
        self->events->Release();
        self->events = nullptr;
    }
    if (self->control) self->control->Release();
    self->control = nullptr;
    GTK_WIDGET_CLASS(duovue_player_parent_class)->destroy(widget);
}

void Finalize(GObject* object) {
    auto* self = DUOVUE_PLAYER(object);
    self->site->Forget();
    self->site->Release();
    G_OBJECT_CLASS(duovue_player_parent_class)->finalize(object);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
    const PropertyRow* row = RowOf(spec);
    if (!row) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
        return;
    }
    if (HRESULT hr = Get(DUOVUE_PLAYER(object), *row, value); FAILED(hr)) {
        g_warning("Duovue.Player: %s cannot be read: %s", spec->name, StatusText(hr).c_str());
        g_param_value_set_default(spec, value);
    }
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
    const PropertyRow* row = RowOf(spec);
    if (!row) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
        return;
    }
    if (HRESULT hr = Put(DUOVUE_PLAYER(object), *row, value); FAILED(hr))
        g_warning("Duovue.Player: the control refused the value of %s: %s", spec->name,
                  StatusText(hr).c_str());
}

// The value `sample` has, as the default of its property.
void InitialValue(IDispatch* sample, const PropertyRow& row, GValue& value) {
    VARIANT out;
    DuvuVariantInit(&out);
    if (sample &&
        SUCCEEDED(CallMember(sample, row.member->id, DISPATCH_PROPERTYGET, nullptr, 0, &out)))
        row.kind->fromVariant(out, value);
    DuvuVariantClear(&out);
    if (G_VALUE_HOLDS_ENUM(&value)) {
        GEnumClass* type = G_ENUM_CLASS(g_type_class_ref(G_VALUE_TYPE(&value)));
        if (!g_enum_get_value(type, g_value_get_enum(&value)) && type->n_values > 0)
            g_value_set_enum(&value, type->values[0].value);
        g_type_class_unref(type);
    }
}

// The properties and signals, from the control's type library; defaults are a new control's.
void InstallMembers(GObjectClass* type) {
    const ControlClass& control = TheControlClass();
    if (!control.library) {
        g_warning("Duovue.Player: the control is not found (%s)", control.why.c_str());
        return;
    }
    IDispatch* sample = nullptr;
    CreateControl(&sample);
    for (unsigned i = 0; i < control.dispatch->memberCount; ++i) {
        const DuvuMemberDesc& member = control.dispatch->members[i];
        if (member.kind != DUVU_MEMBER_PROPERTY) continue;
        PropertyRow row{&member, KindOf(member), nullptr};
        const GType valueType = row.kind ? row.kind->gtype(member) : G_TYPE_INVALID;
        if (valueType == G_TYPE_INVALID) continue;
        GValue initial = G_VALUE_INIT;
        g_value_init(&initial, valueType);
        InitialValue(sample, row, initial);
        const int flags =
            G_PARAM_READABLE | G_PARAM_STATIC_STRINGS | (member.readOnly ? 0 : G_PARAM_WRITABLE);
        row.spec = row.kind->spec(g_intern_string(KebabName(member.name).c_str()),
                                  static_cast<GParamFlags>(flags), member, initial);
        g_value_unset(&initial);
        gProperties.push_back(row);
        g_object_class_install_property(type, static_cast<guint>(gProperties.size()), row.spec);
    }
    if (sample) sample->Release();
    for (unsigned i = 0; control.events && i < control.events->memberCount; ++i) {
        const DuvuMemberDesc& event = control.events->members[i];
        if (event.kind != DUVU_MEMBER_METHOD || event.paramCount != 0) continue;
        const guint signal =
            g_signal_new(g_intern_string(KebabName(event.name).c_str()), G_TYPE_FROM_CLASS(type),
                         G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
        gSignals.push_back({event.id, signal, std::strcmp(event.name, "NeedsResize") == 0});
    }
}

}  // namespace

bool CallByName(DuovuePlayer* self, const char* name, VARIANT* args, unsigned count,
                VARIANT* result, GError** error) {
    g_return_val_if_fail(DUOVUE_IS_PLAYER(self), false);
    if (!self->control) return Fail(error, E_UNEXPECTED, std::string(name) + ": no control");
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = self->control->GetIDsOfNames(nullptr, &name, 1, 0, &id);
    if (SUCCEEDED(hr)) hr = CallMember(self->control, id, DISPATCH_METHOD, args, count, result);
    return SUCCEEDED(hr) || Fail(error, hr, name);
}

}  // namespace duovuegtk

static void duovue_player_class_init(DuovuePlayerClass* type) {
    using namespace duovuegtk;
    GObjectClass* object = G_OBJECT_CLASS(type);
    object->get_property = GetProperty;
    object->set_property = SetProperty;
    object->finalize = Finalize;
    GtkWidgetClass* widget = GTK_WIDGET_CLASS(type);
    widget->realize = Realize;
    widget->unrealize = Unrealize;
    widget->size_allocate = SizeAllocate;
    widget->get_request_mode = RequestMode;
    widget->get_preferred_width = PreferredWidth;
    widget->get_preferred_height = PreferredHeight;
    widget->get_preferred_width_for_height = PreferredWidthForHeight;
    widget->get_preferred_height_for_width = PreferredHeightForWidth;
    widget->button_press_event = OnButtonPress;
    widget->focus_in_event = OnFocusIn;
    widget->key_press_event = OnKeyPress;
    widget->destroy = Destroy;
    InstallMembers(object);
}

static void duovue_player_init(DuovuePlayer* self) {
    using namespace duovuegtk;
    gtk_widget_set_has_window(GTK_WIDGET(self), TRUE);
    gtk_widget_set_can_focus(GTK_WIDGET(self), TRUE);
    self->site = new PlayerSite(self);
    if (HRESULT hr = CreateControl(&self->control); FAILED(hr)) {
        g_warning("Duovue.Player: the control cannot be created: %s", StatusText(hr).c_str());
        return;
    }
    Connect(self);
}

GtkWidget* duovue_player_new(void) {
    return GTK_WIDGET(g_object_new(DUOVUE_TYPE_PLAYER, nullptr));
}

gboolean duovue_player_put(DuovuePlayer* self, const gchar* name, const GValue* value,
                           GError** error) {
    using namespace duovuegtk;
    g_return_val_if_fail(DUOVUE_IS_PLAYER(self) && name && G_IS_VALUE(value), FALSE);
    GObjectClass* type = G_OBJECT_GET_CLASS(self);
    GParamSpec* spec = g_object_class_find_property(type, name);
    if (!spec) spec = g_object_class_find_property(type, KebabName(name).c_str());
    const PropertyRow* row = spec ? RowOf(spec) : nullptr;
    if (!row) return Fail(error, DISP_E_UNKNOWNNAME, std::string("no property ") + name);
    if (!(spec->flags & G_PARAM_WRITABLE))
        return Fail(error, CTL_E_SETNOTSUPPORTED, std::string(spec->name) + " is read-only");
    GValue converted = G_VALUE_INIT;
    g_value_init(&converted, spec->value_type);
    HRESULT hr = S_OK;
    if (!g_value_transform(value, &converted))
        hr = DISP_E_TYPEMISMATCH;
    else if (g_param_value_validate(spec, &converted))
        hr = DISP_E_OVERFLOW;  // not a value of the property's range or enumeration
    else
        hr = Put(self, *row, &converted);
    g_value_unset(&converted);
    if (FAILED(hr))
        return Fail(error, hr, std::string("the value of ") + spec->name + " was refused");
    g_object_notify_by_pspec(G_OBJECT(self), spec);
    return TRUE;
}

GType duovue_format_get_type(void) {
    return duovuegtk::EnumType("EnumFormat");
}
GType duovue_stereo_type_get_type(void) {
    return duovuegtk::EnumType("EnumStereoType");
}
GType duovue_play_control_get_type(void) {
    return duovuegtk::EnumType("EnumPlayControl");
}
