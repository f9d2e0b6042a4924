#include "movie/MovieSource.h"

// Placeholder until the GStreamer pipeline lands: no movie ever builds, so the engine's movie
// path fails cleanly and OpenSource reports false.
MovieSource::MovieSource() = default;
MovieSource::~MovieSource() = default;
HRESULT MovieSource::Build(const char*, bool) {
    return E_FAIL;
}
void MovieSource::SetFrameCallback(FrameCallbackFunction, void*, int) {}
int MovieSource::GetVideoWidth() const {
    return 0;
}
int MovieSource::GetVideoHeight() const {
    return 0;
}
double MovieSource::GetDuration() const {
    return 0.0;
}
HRESULT MovieSource::Run() {
    return E_FAIL;
}
HRESULT MovieSource::Pause() {
    return E_FAIL;
}
HRESULT MovieSource::Stop(bool) {
    return E_FAIL;
}
bool MovieSource::IsRunning() const {
    return running_;
}
void MovieSource::SetLoop(bool) {}
HRESULT MovieSource::SetPosition(double) {
    return E_FAIL;
}
HRESULT MovieSource::GetPosition(double*) {
    return E_FAIL;
}
HRESULT MovieSource::SetRate(double) {
    return E_FAIL;
}
HRESULT MovieSource::SetVolume(int) {
    return E_FAIL;
}
HRESULT MovieSource::Mute() {
    return E_FAIL;
}
bool MovieSource::PollEvents() {
    return false;
}
