// The English catalogue against the program's Korean texts, the choice of the
// language, and English texts reaching the user.

#include "ControllerFixture.h"
#include "platform/Language.h"
#include "platform/Translation.h"
#include "shell/ShellTexts.h"
#include "device/SessionTexts.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Only lead bytes are examined, and only where two more bytes follow, as a three-byte sequence
// needs; any lead byte from EA to ED counts.
bool hasHangul(const std::string& utf8)
{
    // Hangul syllables U+AC00..U+D7A3 are EA B0 80 .. ED 9E A3 in UTF-8.
    for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xEA && c <= 0xED)
            return true;
    }
    return false;
}

// The value of a C++ string literal's body (the escapes the sources use).
std::string unescape(const std::string& body)
{
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // An ordinary character, or a backslash that is the last character and has nothing to
        // escape, is copied unchanged.
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char next = body[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

std::string withoutLineComments(const std::string& source)
{
    // The character before // is captured and put back through $1; a // preceded by a colon or a
    // quote is not matched, so "://" and a string opening with // survive.
    static const std::regex comment(R"((^|[^:"])//[^\n]*)");
    return std::regex_replace(source, comment, "$1");
}

struct SourceTexts {
    // The text is kept as the running program sees it, with adjacent literals joined and escapes
    // resolved, so it can be looked up in the catalogue.
    std::set<std::string> translatable;    // the sources of every UserText
    std::vector<std::string> stray;        // Korean literals outside a UserText
};

// Every Korean text of the program's sources, and where one stands outside a catalogue entry.
SourceTexts programTexts()
{
    // Matches "UserText name { ... }" whose braces hold one or more adjacent string literals, with
    // all of them captured together as group 1.
    static const std::regex entry(R"re(UserText\s+\w+\s*\{((?:\s*"(?:[^"\\]|\\.)*")+)\s*\})re");
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    SourceTexts texts;
    // Only .h and .cpp files under these source folders are scanned.
    for (const char* folder : {"app", "tools", "kiv", "sim"}) {
        for (const auto& file : fs::recursive_directory_iterator(fs::path(KIV_SOURCE_DIR) / folder)) {
            const std::string extension = file.path().extension().string();
            if (extension != ".h" && extension != ".cpp")
                continue;
            std::ifstream in(file.path(), std::ios::binary);
            // Comments are removed first, so Korean in a comment counts neither as a catalogue
            // text nor as a stray literal.
            std::string source = withoutLineComments(std::string(std::istreambuf_iterator<char>(in), {}));
            for (std::sregex_iterator it(source.begin(), source.end(), entry), end; it != end; ++it) {
                std::string text;
                // Adjacent literals are unescaped and joined as the compiler would join them; for
                // example "a\n" "b" gives a, a newline, and b.
                const std::string parts = (*it)[1];
                for (std::sregex_iterator lit(parts.begin(), parts.end(), literal); lit != end; ++lit)
                    text += unescape((*lit)[1]);
                texts.translatable.insert(text);
            }
            // With every catalogue entry cut out, any remaining literal that holds Hangul is
            // reported by file name and raw body.
            const std::string rest = std::regex_replace(source, entry, "");
            for (std::sregex_iterator lit(rest.begin(), rest.end(), literal), end; lit != end; ++lit) {
                if (hasHangul((*lit)[1]))
                    texts.stray.push_back(file.path().filename().string() + ": " + (*lit)[1].str());
            }
        }
    }
    return texts;
}

struct CatalogueEntry {
    std::string translation;
    std::string state;   // the type attribute: "" when finished
};

// Pairs each translation element with the source element read last before it; a later duplicate
// source overwrites the earlier entry, and an unreadable file gives an empty map.
std::map<std::string, CatalogueEntry> englishCatalogue()
{
    std::map<std::string, CatalogueEntry> entries;
    QFile file(QString::fromStdString((fs::path(KIV_SOURCE_DIR) / "translations" / "kivplus_en.ts").string()));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    std::string source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText().toStdString();
        } else if (xml.name() == QLatin1String("translation")) {
            CatalogueEntry entry;
            // The type attribute is read before readElementText, because reading the text moves
            // the reader past the start element.
            entry.state = xml.attributes().value(QLatin1String("type")).toString().toStdString();
            entry.translation = xml.readElementText().toStdString();
            entries[source] = entry;
        }
    }
    // An XML error becomes a failure of whichever test called this function.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

// Counts non-overlapping "%s" occurrences; "%s of %s" gives 2.
int placeholders(const std::string& text)
{
    int count = 0;
    for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2))
        ++count;
    return count;
}

TEST(Translation, EveryKoreanTextHasAFinishedEnglishTranslation)
{
    const SourceTexts texts = programTexts();
    // The lower bound catches a scan that found almost nothing, which would otherwise let the
    // checks below pass with nothing to check.
    ASSERT_GT(texts.translatable.size(), 50u);
    EXPECT_TRUE(texts.stray.empty()) << "Korean texts outside a UserText catalogue entry:\n"
                                     << testing::PrintToString(texts.stray);

    const auto catalogue = englishCatalogue();
    for (const std::string& source : texts.translatable) {
        const auto found = catalogue.find(source);
        if (found == catalogue.end()) {
            ADD_FAILURE() << "no English translation of: " << source;
            continue;
        }
        // Any type attribute, such as one that marks an entry as unfinished, fails here.
        EXPECT_EQ(found->second.state, "") << source;
        EXPECT_FALSE(found->second.translation.empty()) << source;
        EXPECT_FALSE(hasHangul(found->second.translation)) << source;
        // The translation must keep as many %s as the Korean source, so the same arguments still
        // fill it.
        EXPECT_EQ(placeholders(found->second.translation), placeholders(source)) << source;
    }
    // The reverse check reports catalogue entries whose Korean source no longer appears in the
    // program.
    for (const auto& [source, entry] : catalogue)
        EXPECT_TRUE(texts.translatable.count(source)) << "obsolete entry in kivplus_en.ts: " << source;
}

// The cases show the order: the option beats the setting, the setting beats the environment, and
// an unknown setting such as "xx" is passed over. In the environment LANGUAGE beats LC_ALL, LC_ALL
// beats LANG, LC_MESSAGES beats LANG, an empty LANGUAGE is ignored, and anything that is not
// Korean, or nothing at all, gives English.
TEST(Translation, LanguageComesFromOptionSettingOrEnvironment)
{
    struct Case {
        const char* option;
        const char* setting;
        std::map<std::string, std::string> environment;
        kivplus::Language expected;
    };
    using kivplus::Language;
    const Case cases[] = {
        {"", "", {}, Language::English},
        {"", "", {{"LANG", "ko_KR.UTF-8"}}, Language::Korean},
        {"", "", {{"LANG", "de_DE.UTF-8"}}, Language::English},
        {"", "", {{"LANG", "C"}}, Language::English},
        {"", "", {{"LC_ALL", "ko_KR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Language::Korean},
        {"", "", {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ko_KR.UTF-8"}}, Language::English},
        {"", "", {{"LANGUAGE", "ko:en"}, {"LC_ALL", "en_US.UTF-8"}}, Language::Korean},
        {"", "", {{"LANGUAGE", ""}, {"LANG", "ko_KR.UTF-8"}}, Language::Korean},
        {"", "en", {{"LANG", "ko_KR.UTF-8"}}, Language::English},
        {"", "xx", {{"LANG", "ko_KR.UTF-8"}}, Language::Korean},
        {"ko", "en", {{"LANG", "en_US.UTF-8"}}, Language::Korean},
        {"en", "ko", {{"LANG", "ko_KR.UTF-8"}}, Language::English},
    };
    for (const Case& c : cases) {
        // chooseLanguage reads variables through this function, so each case supplies its own
        // environment without touching the process's; a name the case lacks gives nullptr.
        const auto getenv = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(kivplus::chooseLanguage(c.option, c.setting, getenv), c.expected)
            << c.option << " / " << c.setting << " / " << testing::PrintToString(c.environment);
    }
}

// English for a while; Korean again afterwards, as every other test expects.
class InEnglish : public shelltest::ControllerTest {
protected:
    void SetUp() override
    {
        // The compiled translations come from the build's bin/translations folder; if they cannot
        // be loaded, the test stops in SetUp.
        ASSERT_TRUE(kivplus::useLanguage(kivplus::Language::English, fs::path(KIV_BINARY_DIR) / "bin" / "translations"));
    }
    void TearDown() override
    {
        // The base fixture is torn down first, and Korean is restored afterwards for the tests
        // that follow.
        shelltest::ControllerTest::TearDown();
        kivplus::useLanguage(kivplus::Language::Korean, {});
    }
};

TEST_F(InEnglish, MessageBoxAndQuestionComeInEnglish)
{
    const std::string missing = (dir / "no-such-port").string();
    EXPECT_FALSE(app().connectPort(missing));
    ASSERT_EQ(prompt.shown.size(), 1u);
    // The message joins the translated heading with the system's error text for the missing port.
    EXPECT_EQ(prompt.shown[0].text, "Could not open the port!\ncannot open " + missing + ": No such file or directory");

    shelltest::writeFile(dir / "small.kiv", shelltest::smallKeyMapDocument());
    ASSERT_TRUE(app().openKeyMapFile((dir / "small.kiv").string()));
    app().keyMap().setModified(true);
    // The scripted No answers the save question, so fileNew goes on without saving.
    prompt.answers.push_back(kivplus::UserPrompt::Answer::No);
    app().fileNew();
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[1].kind, kivplus::ScriptedPrompt::Shown::Question);
    EXPECT_EQ(prompt.shown[1].text, "Do you want to save your changes?");

    // After switching back, the same catalogue entry converts to its Korean text, so the text
    // depends on the language in use when it is read.
    kivplus::useLanguage(kivplus::Language::Korean, {});
    EXPECT_EQ(std::string(kivplus::sessiontext::kSaveChanges), "변경된 데이터를 저장하시겠습니까?");
}

TEST(Translation, KivtoolSpeaksTheChosenLanguage)
{
    const fs::path tool = fs::path(KIV_BINARY_DIR) / "bin" / "kivtool";
    // A build without kivtool skips this test instead of failing it.
    if (!fs::exists(tool))
        GTEST_SKIP() << "kivtool is not built";
    kivtest::TempDir dir;
    // An unclosed root element makes the file invalid, so "keymap check" prints its error in the
    // chosen language.
    std::ofstream(dir / "bad.kiv") << "<KeyMapFile>";
    struct Case {
        std::string how;
        const char* expected;
    };
    // Each case runs through env: the first three clear LANGUAGE, LC_ALL and LC_MESSAGES so that
    // LANG alone decides, the fourth sets only LANGUAGE, and the last shows --lang overriding a
    // Korean LANG.
    const Case cases[] = {
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C " + tool.string() + " --lang en", "This is not a valid key map file."},
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8 " + tool.string(), "This is not a valid key map file."},
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=ko_KR.UTF-8 " + tool.string(), "잘못된 KeyMap파일 입니다."},
        {"LANGUAGE=ko " + tool.string(), "잘못된 KeyMap파일 입니다."},
        {"LANG=ko_KR.UTF-8 " + tool.string() + " --lang en", "This is not a valid key map file."},
    };
    for (const Case& c : cases) {
        // XDG_CONFIG_HOME points at the empty temporary folder, so no language setting saved
        // outside the test is read; 2>&1 captures the error text as well.
        const std::string command = "env XDG_CONFIG_HOME=" + dir.path().string() + " " + c.how + " keymap check "
                                    + (dir / "bad.kiv").string() + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        // fgets reads at most 511 characters at a time, so longer lines arrive in several pieces
        // that are joined here.
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
        EXPECT_NE(output.find(c.expected), std::string::npos) << c.how << "\n" << output;
    }
}

} // namespace
