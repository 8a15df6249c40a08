// The common headers plus GoogleTest, for the test binaries.
#pragma once
#include "Common.h"

#include <gtest/gtest.h>
