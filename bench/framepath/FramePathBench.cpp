// What one movie frame costs the processor from the decoder's planes to the screen, for the
// frame path the engine has against one it could have, at the sizes stereo movies meet:
//   RGBA: the converter turns the decoder's I420 into RGBA on the processor (on every core, as
//     the movie's converter does), the frame is uploaded into one RGBA texture and drawn by
//     the fixed pipeline;
//   planes: the three I420 planes are uploaded as they come and a fragment program converts
//     only the pixels it draws.
// The planes path costs the GL more per drawn pixel and the converter nothing; which one wins
// depends on how many frame pixels a window pixel stands for. The costs are process CPU time
// (the driver's and the converter's threads included), median over rounds; under a software
// GL the drawing is processor time too.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/EyeProgramGL.h"
#include "platform/UsableCores.h"
#include "testkit/GLTestWindow.h"

namespace {

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

struct Case {
    const char* what;
    int frameWidth, frameHeight, windowWidth, windowHeight;
};
// Window pixels per frame pixel from 2 (one eye of a half side by side, stretched) to 1/4.
constexpr Case kCases[] = {
    {"half side by side, one eye stretched", 960, 1080, 1920, 1080},
    {"1920 x 1080, texel for texel", 1920, 1080, 1920, 1080},
    {"full side by side in half the window", 3840, 1080, 1920, 540},
    {"3840 x 2160 in a 1920 x 1080 window", 3840, 2160, 1920, 1080},
};
constexpr int kRounds = 5;
constexpr int kFramesPerRound = 40;

// BT.709, limited range, which both paths are told the frames are.
constexpr const char* kPlanesShader =
    "#version 110\n"
    "uniform sampler2D y, u, v;\n"
    "void main() {\n"
    "    vec2 at = gl_TexCoord[0].st;\n"
    "    float Y = 1.164 * (texture2D(y, at).r - 0.0627);\n"
    "    float U = texture2D(u, at).r - 0.502;\n"
    "    float V = texture2D(v, at).r - 0.502;\n"
    "    gl_FragColor = vec4(Y + 1.793 * V, Y - 0.213 * U - 0.533 * V, Y + 2.112 * U, 1.0);\n"
    "}\n";

GLuint MakeTexture(GLenum format, int width, int height) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RGBA ? GL_RGBA8 : GL_LUMINANCE8, width, height, 0,
                 format, GL_UNSIGNED_BYTE, nullptr);
    return id;
}

GLuint MakePlanesProgram() {
    GLuint program = LinkFragmentProgram(kPlanesShader);
    if (program == 0) return 0;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "y"), 0);
    glUniform1i(glGetUniformLocation(program, "u"), 1);
    glUniform1i(glGetUniformLocation(program, "v"), 2);
    glUseProgram(0);
    return program;
}

void WindowQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

// A frame of smooth ramps in every plane: no stage can take a one-colour shortcut, and the
// two paths' chroma filters, which differ, still give the same picture to a level or two.
GstBuffer* MakeI420Frame(const GstVideoInfo& info) {
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
    GstVideoFrame frame;
    gst_video_frame_map(&frame, &info, buffer, GST_MAP_WRITE);
    for (guint p = 0; p < 3; ++p) {
        const int width = GST_VIDEO_FRAME_COMP_WIDTH(&frame, p);
        const int height = GST_VIDEO_FRAME_COMP_HEIGHT(&frame, p);
        auto* data = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                data[y * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p) + x] =
                    std::uint8_t(p == 0   ? 16 + 219 * x / width
                                 : p == 1 ? 16 + 224 * y / height
                                          : 240 - 224 * x / width);
    }
    gst_video_frame_unmap(&frame);
    return buffer;
}

// Runs one round of kFramesPerRound frames; returns the process CPU ms a frame.
template <typename Work>
double PerFrame(Work&& work) {
    work();  // the driver's first use of a path is not what a frame costs
    glFinish();
    double start = ProcessSeconds();
    for (int i = 0; i < kFramesPerRound; ++i) work();
    glFinish();
    return (ProcessSeconds() - start) * 1000.0 / kFramesPerRound;
}

void Measure(const Case& c) {
    testsupport::GLTestWindow window(c.windowWidth, c.windowHeight);
    if (!window.ok()) return;
    // Programs and textures belong to the window's own context.
    const GLuint planesProgram = MakePlanesProgram();
    if (planesProgram == 0) {
        std::printf("this GL has no fragment programs\n");
        return;
    }
    const int w = c.frameWidth, h = c.frameHeight;
    GstVideoInfo planesInfo, rgbaInfo;
    gst_video_info_set_format(&planesInfo, GST_VIDEO_FORMAT_I420, guint(w), guint(h));
    gst_video_info_set_format(&rgbaInfo, GST_VIDEO_FORMAT_RGBA, guint(w), guint(h));
    gst_video_colorimetry_from_string(&planesInfo.colorimetry, GST_VIDEO_COLORIMETRY_BT709);
    gst_video_colorimetry_from_string(&rgbaInfo.colorimetry, GST_VIDEO_COLORIMETRY_SRGB);
    GstBuffer* planes = MakeI420Frame(planesInfo);
    GstBuffer* rgba = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&rgbaInfo), nullptr);
    // As many threads as the movie's converter is given.
    GstVideoConverter* converter = gst_video_converter_new(
        &planesInfo, &rgbaInfo,
        gst_structure_new("options", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT,
                          platform::UsableSizes().converterThreads, nullptr));
    GstVideoFrame in, out;
    gst_video_frame_map(&in, &planesInfo, planes, GST_MAP_READ);
    gst_video_frame_map(&out, &rgbaInfo, rgba, GST_MAP_WRITE);

    GLuint rgbaTexture = MakeTexture(GL_RGBA, w, h);
    GLuint planeTextures[3] = {MakeTexture(GL_LUMINANCE, w, h),
                               MakeTexture(GL_LUMINANCE, w / 2, h / 2),
                               MakeTexture(GL_LUMINANCE, w / 2, h / 2)};
    glViewport(0, 0, c.windowWidth, c.windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    auto convert = [&] { gst_video_converter_frame(converter, &in, &out); };
    auto drawRgba = [&](bool swap = true) {
        glBindTexture(GL_TEXTURE_2D, rgbaTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                        GST_VIDEO_FRAME_PLANE_DATA(&out, 0));
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        WindowQuad();
        glDisable(GL_TEXTURE_2D);
        if (swap) window.SwapBuffers();
    };
    auto drawPlanes = [&](bool swap = true) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int p = 0; p < 3; ++p) {
            glActiveTexture(GLenum(GL_TEXTURE0 + p));
            glBindTexture(GL_TEXTURE_2D, planeTextures[p]);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, GST_VIDEO_FRAME_PLANE_STRIDE(&in, p));
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p == 0 ? w : w / 2, p == 0 ? h : h / 2,
                            GL_LUMINANCE, GL_UNSIGNED_BYTE, GST_VIDEO_FRAME_PLANE_DATA(&in, p));
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glActiveTexture(GL_TEXTURE0);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(planesProgram);
        WindowQuad();
        glUseProgram(0);
        if (swap) window.SwapBuffers();
    };
    // Both paths must show the same picture, or the timing compares nothing.
    auto points = [&] {
        std::vector<testsupport::Rgb> shown;
        for (int i = 0; i < 16; ++i)
            shown.push_back(
                window.BackPixel((i * 397) % c.windowWidth, (i * 211) % c.windowHeight));
        return shown;
    };
    convert();
    drawRgba(false);
    const std::vector<testsupport::Rgb> converted = points();
    drawPlanes(false);
    const std::vector<testsupport::Rgb> sampled = points();
    int difference = 0;
    for (std::size_t i = 0; i < converted.size(); ++i)
        difference = std::max({difference, std::abs(converted[i].r - sampled[i].r),
                               std::abs(converted[i].g - sampled[i].g),
                               std::abs(converted[i].b - sampled[i].b)});
    std::vector<double> converting, rgbaFrames, planesFrames;
    for (int round = 0; round < kRounds; ++round) {
        converting.push_back(PerFrame(convert));
        rgbaFrames.push_back(PerFrame([&] { drawRgba(); }));
        planesFrames.push_back(PerFrame([&] { drawPlanes(); }));
    }
    const double ours = Median(converting) + Median(rgbaFrames);
    const double planesPath = Median(planesFrames);
    std::printf("| %-38s | %4dx%-4d | %4dx%-4d | %7.2f | %7.2f | %7.2f | %7.2f | %5.2f | %4d |\n",
                c.what, w, h, c.windowWidth, c.windowHeight, Median(converting), Median(rgbaFrames),
                ours, planesPath, planesPath / ours, difference);

    glDeleteTextures(1, &rgbaTexture);
    glDeleteTextures(3, planeTextures);
    glDeleteProgram(planesProgram);
    gst_video_frame_unmap(&in);
    gst_video_frame_unmap(&out);
    gst_video_converter_free(converter);
    gst_buffer_unref(planes);
    gst_buffer_unref(rgba);
}

}  // namespace

int main() {
    gst_init(nullptr, nullptr);
    testsupport::GLTestWindow probe(64, 64);
    if (!probe.ok()) {
        std::printf("no GL window\n");
        return 1;
    }
    std::printf(
        "One movie frame, process CPU ms (all threads), median of %d rounds of %d frames, "
        "on %s\n",
        kRounds, kFramesPerRound, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("| %-38s | %-9s | %-9s | %7s | %7s | %7s | %7s | %5s | %4s |\n", "case", "frame",
                "window", "convert", "up+draw", "RGBA", "planes", "ratio", "diff");
    std::printf("|%s|\n", std::string(117, '-').c_str());
    for (const Case& c : kCases) Measure(c);
    std::printf(
        "ratio: the planes path to ours, above 1 it costs more; diff: the largest colour "
        "difference between the two pictures at 16 points\n");
    return 0;
}
