// The build is what its flavours asked for (cmake/flavours.cmake): each test
// compares the flavour a build was configured with, which CMake hands over as
// a definition, with what the compiler and the linker made of this program.
// A preset of two flavours has both, or one of these fails.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::set<std::string> ListedIn(const std::string& commaSeparated)
{
    std::set<std::string> names;
    std::istringstream list(commaSeparated);
    for (std::string name; std::getline(list, name, ',');) {
        names.insert(name);
    }
    return names;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool builtWithAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool builtWithAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool builtWithAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__)
constexpr bool builtWithThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool builtWithThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool builtWithThreadSanitizer = false;
#endif

bool BuiltWithUndefinedBehaviorSanitizer()
{
#if defined(__clang__)
    return __has_feature(undefined_behavior_sanitizer);
#else
    // GCC marks it by no macro, and links its runtime only into a program
    // built with it.
    return dlsym(RTLD_DEFAULT, "__ubsan_handle_add_overflow") != nullptr;
#endif
}

TEST(BuildFlavourTest, HasExactlyTheSanitizersItWasConfiguredWith)
{
    std::set<std::string> built;
    if (builtWithAddressSanitizer) {
        built.insert("address");
    }
    if (builtWithThreadSanitizer) {
        built.insert("thread");
    }
    if (BuiltWithUndefinedBehaviorSanitizer()) {
        built.insert("undefined");
    }
    EXPECT_EQ(built, ListedIn(HOUSE_CONFIGURED_SANITIZERS));
}

TEST(BuildFlavourTest, HasTheWordSizeItWasConfiguredWith)
{
    // Built on x86-64, a build is 64-bit unless it asked for 32.
    EXPECT_EQ(sizeof(void*), HOUSE_CONFIGURED_32_BIT ? 4U : 8U);
}

TEST(BuildFlavourTest, HasTheStandardLibraryItWasConfiguredWith)
{
#if defined(_LIBCPP_VERSION)
    const std::string built = "libc++";
#elif defined(__GLIBCXX__)
    const std::string built = "libstdc++";
#else
    const std::string built = "another";
#endif
    // A build that asks for none has the compiler's own.
    const std::string configured = std::string_view(HOUSE_CONFIGURED_STANDARD_LIBRARY).empty()
                                       ? "libstdc++"
                                       : HOUSE_CONFIGURED_STANDARD_LIBRARY;
    EXPECT_EQ(built, configured);
}

} // namespace
