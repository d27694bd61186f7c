#pragma once
// The precompiled header of every test program (tests/CMakeLists.txt): what
// most test files include. Each test file still includes what it uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "generated/default/keltalvane_pch.h"
#include "generated/default/title_function.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"
