#pragma once
// Tests that need an OpenGL context or a display skip without one, so the suite still runs
// on a machine without a display. A run that must exercise them (the test script on CI)
// sets TEVRIN_REQUIRE_GL, and a missing context or display then fails the test.
#include <gtest/gtest.h>

#include <cstdlib>

#define SKIP_OR_FAIL_WITHOUT_GL()                                           \
    do {                                                                    \
        if (std::getenv("TEVRIN_REQUIRE_GL"))                               \
            FAIL() << "no OpenGL context, but this run requires one";       \
        GTEST_SKIP() << "no OpenGL context (run under xvfb-run)";            \
    } while (0)

#define SKIP_OR_FAIL_WITHOUT_DISPLAY()                                      \
    do {                                                                    \
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {          \
            if (std::getenv("TEVRIN_REQUIRE_GL"))                           \
                FAIL() << "no display, but this run requires one";          \
            GTEST_SKIP() << "no display (run under xvfb-run)";              \
        }                                                                   \
    } while (0)
