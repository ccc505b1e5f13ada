// The tests' precompiled headers: the program's, GoogleTest's and, where linked, Qt Test's.
#pragma once

#include "Precompiled.h"

#include <gtest/gtest.h>
#if __has_include(<QTest>)
#include <QTest>
#endif
