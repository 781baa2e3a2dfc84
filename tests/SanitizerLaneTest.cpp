// The sanitizer lane stops at every kind of undefined behaviour it is meant to catch, including the
// ones GCC's "undefined" group leaves out. Only meaningful in the address-sanitizer tree.
#include <gtest/gtest.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

TEST(SanitizerLaneDeathTest, AFloatBeyondTheIntegerRangeStopsTheRun) {
    if (!SANITIZED) GTEST_SKIP() << "not a sanitizer build";
    struct Case {
        const char* name;
        float value;
    };
    for (const Case& c : {Case{"3e38", 3e38f}, Case{"infinity", __builtin_inff()}, Case{"NaN", __builtin_nanf("")}}) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                volatile float value = c.value;
                volatile int cell = static_cast<int>(value);
                (void)cell;
            },
            "outside the range of representable values");
    }
}

}  // namespace
