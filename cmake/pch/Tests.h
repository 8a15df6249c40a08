// The common headers plus GoogleTest, for the test binaries.
#pragma once
#include <gtest/gtest.h>

#include "Common.h"
