/*
 * Rasterises two fonts on a worker thread that writes the members without a lock. Joining it makes
 * them readable, so Start, Take and the destructor all wait first.
 */
#include "engine/EarlyFonts.h"

#include <utility>

EarlyFonts::~EarlyFonts() {
    Wait();
}

void EarlyFonts::Wait() {
    if (thread_.joinable()) thread_.join();
}

void EarlyFonts::Start(const char* statisticsFace, int statisticsHeight) {
    // Assigning over a joinable std::thread would terminate the program, and the old worker may
    // still be reading face_.
    Wait();
    face_ = statisticsFace ? statisticsFace : "";
    height_ = statisticsHeight;
    made_ = true;
    thread_ = std::thread([this] {
        platform::RasteriseFont(face_.c_str(), height_, statistics_);
        platform::RasteriseFont(kPlayControlFace, kPlayControlHeight, playControl_);
    });
}

void EarlyFonts::Take(const char* statisticsFace, int statisticsHeight,
                      platform::FontGlyphs& statistics, platform::FontGlyphs& playControl) {
    Wait();
    if (made_ && face_ == (statisticsFace ? statisticsFace : "") && height_ == statisticsHeight)
        statistics = std::move(statistics_);
    else
        platform::RasteriseFont(statisticsFace ? statisticsFace : "", statisticsHeight, statistics);
    if (made_)
        playControl = std::move(playControl_);
    else
        platform::RasteriseFont(kPlayControlFace, kPlayControlHeight, playControl);
    // Another Take without a new Start now rasterises both fonts itself.
    made_ = false;
    statistics_ = {};
    playControl_ = {};
}
