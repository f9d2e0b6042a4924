// The GL driver loaded ahead on a thread of its own: contexts made while it loads and after it
// has finished draw for real, and without a display it does nothing.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "desktop/GLDriverWarmUp.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"

namespace {

// Clears the window's back buffer to the colour and reads its middle pixel back.
bool ClearsTo(testsupport::GLTestWindow& window, GLubyte r, GLubyte g, GLubyte b) {
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    GLubyte pixel[3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(window.width() / 2, window.height() / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    return pixel[0] == r && pixel[1] == g && pixel[2] == b;
}

TEST(GLDriverWarmUp, ContextsMadeWhileItLoadsAndAfterItDraw) {
    if (!testsupport::EnsureDisplay()) GTEST_SKIP() << "no display";
    desktop::GLDriverWarmUp driver;
    driver.Start();
    {
        testsupport::GLTestWindow during(32, 24);
        ASSERT_TRUE(during.ok());
        EXPECT_TRUE(ClearsTo(during, 0, 255, 0));
    }
    driver.Finish();
    testsupport::GLTestWindow after(32, 24);
    ASSERT_TRUE(after.ok());
    EXPECT_TRUE(ClearsTo(after, 255, 0, 128));
}

TEST(GLDriverWarmUp, WithoutADisplayDoesNothing) {
    const char* given = std::getenv("DISPLAY");
    const std::string display = given ? given : "";
    setenv("DISPLAY", ":999999", 1);
    {
        desktop::GLDriverWarmUp driver;
        driver.Start();
        driver.Finish();
        driver.Finish();  // twice is harmless
    }
    setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
