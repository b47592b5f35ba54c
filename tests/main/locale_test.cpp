#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "main/boot_language.hpp"
#include "main/locale_title.hpp"
#include "tests/main/env_table.hpp"

namespace korvi::shell {
namespace {

using testing::env_of;
using testing::ScopedEnv;
using Env = std::map<std::string, std::string>;

const std::string kEnglish(kEnglishTitle);
const std::string kPersian(kPersianTitle);

struct TitleCase {
    Env env;
    std::string title;
};

TEST(WindowTitle, FollowsTheLocaleAndTheLanguageList) {
    const TitleCase cases[] = {
        {{}, kEnglish},
        {{{"LANGUAGE", "fa"}}, kEnglish},  // LANGUAGE alone never selects Persian
        {{{"LANG", "fa_IR.UTF-8"}}, kPersian},
        {{{"LANG", "FA"}}, kPersian},
        {{{"LANG", "fas"}}, kPersian},
        {{{"LANG", "per_IR"}}, kPersian},
        {{{"LANG", "pes-IR"}}, kPersian},
        {{{"LANG", "prs_AF"}}, kPersian},
        {{{"LANG", "far"}}, kEnglish},
        {{{"LANG", "f"}}, kEnglish},
        {{{"LANG", "-fa"}}, kEnglish},
        {{{"LANG", " fa_IR\t"}}, kPersian},  // the locale is trimmed
        {{{"LC_ALL", ""}, {"LANG", "fa_IR"}}, kPersian},
        {{{"LC_ALL", " \u3000"}, {"LANG", "fa_IR"}}, kPersian},  // a blank LC_ALL is passed over
        {{{"LC_ALL", "en_US"}, {"LANG", "fa_IR"}}, kEnglish},
        {{{"LC_MESSAGES", "C"}, {"LANG", "fa_IR"}}, kEnglish},
        {{{"LC_MESSAGES", "fa_IR"}, {"LANG", "en_US"}}, kPersian},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "fa"}}, kEnglish},
        {{{"LANG", "POSIX"}, {"LANGUAGE", "fa"}}, kEnglish},
        {{{"LANG", "c"}, {"LANGUAGE", "fa"}}, kPersian},  // only "C" itself is neutral
        {{{"LANG", "POSIX.UTF-8"}, {"LANGUAGE", "fa"}}, kPersian},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fa:en"}}, kPersian},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de:fa"}}, kEnglish},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ":: fa"}}, kPersian},
        {{{"LANG", "fa_IR"}, {"LANGUAGE", "en"}}, kEnglish},
        {{{"LANG", "fa_IR"}, {"LANGUAGE", ":"}}, kPersian},
        {{{"LANG", "fa_IR"}, {"LANGUAGE", "  "}}, kPersian},
    };
    for (const TitleCase& c : cases) {
        std::string described;
        for (const auto& [name, value] : c.env) described += name + "=[" + value + "] ";
        EXPECT_EQ(window_title_for_locale(env_of(c.env)), c.title) << described;
    }
}

TEST(PersianTag, MatchesTheLanguagePartOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"fa", true},        {"FA", true},         {"Fa_IR.UTF-8", true}, {"pes@latin", true},
        {"prs.UTF-8", true}, {" fas ", true},      {"per-IR", true},      {"far", false},
        {"f", false},        {"", false},          {"  ", false},         {"_fa", false},
        {"en", false},       {"fa\u00a0x", false},  // a no-break space is not a separator
    };
    for (const auto& [tag, persian] : cases) EXPECT_EQ(is_persian_tag(tag), persian) << tag;
}

struct LanguageCase {
    Env env;
    std::string language;
};

TEST(BootLanguage, TakesTheFirstTwoByteLanguagePart) {
    const LanguageCase cases[] = {
        {{}, ""},
        {{{"LC_ALL", "C"}, {"LANG", "fa_IR.UTF-8"}}, "fa"},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "fa_IR"}}, "de"},
        {{{"LANG", "POSIX"}}, ""},
        {{{"LANG", "FA"}}, "fa"},
        {{{"LANG", " fa"}}, ""},  // no trimming
        {{{"LANGUAGE", "fa"}, {"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LANGUAGE", "fa"}}, ""},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "pt-BR"}}, "pt"},
        {{{"LC_MESSAGES", "sr@latin"}}, "sr"},
        {{{"LC_ALL", "fas"}, {"LANG", "ru_RU"}}, "ru"},
        {{{"LANG", "Ω"}}, "ω"},      // two bytes once lower-cased
        {{{"LANG", "\u0130"}}, ""},  // lower-cases to three bytes
    };
    for (const LanguageCase& c : cases) {
        std::string described;
        for (const auto& [name, value] : c.env) described += name + "=[" + value + "] ";
        EXPECT_EQ(boot_language(env_of(c.env)), c.language) << described;
    }
}

// The real environment: a value that is not UTF-8 reads as unset, so the next variable
// decides.
TEST(ProcessEnvironment, TextThatIsNotUtf8CountsAsUnset) {
    ::setenv("KORVI_TEST_LOCALE_VALUE", "fa_\xff\xfe", 1);
    EXPECT_FALSE(process_env_text("KORVI_TEST_LOCALE_VALUE").has_value());
    EXPECT_TRUE(process_env_present("KORVI_TEST_LOCALE_VALUE"));
    ::setenv("KORVI_TEST_LOCALE_VALUE", "fa_IR", 1);
    EXPECT_EQ(process_env_text("KORVI_TEST_LOCALE_VALUE"), "fa_IR");
    ::unsetenv("KORVI_TEST_LOCALE_VALUE");
    EXPECT_FALSE(process_env_present("KORVI_TEST_LOCALE_VALUE"));
}

TEST(ProcessEnvironment, TitleIgnoresALangThatIsNotUtf8) {
    ScopedEnv env;
    env.unset("LC_ALL");
    env.unset("LC_MESSAGES");
    env.unset("LANGUAGE");
    env.set("LANG", "fa_IR.\xff");
    EXPECT_EQ(window_title_for_locale(), kEnglish);
    env.set("LC_MESSAGES", "fa_IR");
    EXPECT_EQ(window_title_for_locale(), kPersian);
}

}  // namespace
}  // namespace korvi::shell
