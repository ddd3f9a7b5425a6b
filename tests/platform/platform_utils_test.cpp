// Platform name, process preparation, shipped files and the UI font with its fallbacks.
//
// [SECTION] PLATFORM AND PROCESS
// [SECTION] SHIPPED FILES
// [SECTION] AN INSTALLED COPY
// [SECTION] THE CHOSEN DATA FOLDER
// [SECTION] INSTALLED FONTS
// [SECTION] THE UI FONT
#include "platform_utils.hpp"
#include "shared_session_logger.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "language.hpp"
#include "levels.hpp"
#include "ui.hpp"
#include "utf8_path.hpp"
#include "support/temp_files.hpp"
#if defined(__linux__)
#include "support/unprivileged.hpp"
#endif
#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace tirrow {
namespace {

// The face of Debian's fonts-noto-cjk that holds "Noto Sans CJK KR".
const fs::path DEBIAN_NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Building a std::string from a null pointer is undefined, so a face without a family name gives
// an empty string.
std::string family_of(TTF_Font* font) {
    const char* family = TTF_FontFaceFamilyName(font);
    return family != nullptr ? family : "";
}

// Code points of UTF-8 text; the texts here are all well formed.
std::vector<char32_t> code_points(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, and the mask keeps its payload bits. For 단, bytes EB 8B
        // A8: length 3, mask 0x0F, so 0x0B, then 0x2CB, then 0xB2E8. Nothing is validated, so a
        // text cut inside a character would be read past its end.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// Points the resource base at an empty folder; the installed family stays off
// unless a test turns it on, so the fonts come from files the test made.
class ShippedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_resource_base_dir(base.path);
        // A font installed on the machine could otherwise stand in for the file under test, and
        // results would vary from one computer to the next.
        set_installed_fonts_enabled(false);
    }
    void TearDown() override {
        // Both settings belong to the process, not the fixture, so they are put back for the tests
        // that follow.
        set_resource_base_dir(std::nullopt);
        set_installed_fonts_enabled(true);
    }

    // A real Latin face, to tell a font opened from a shipped file from the others.
    static std::optional<fs::path> latin_face() {
        const auto face = find_installed_font("DejaVu Sans");
        if (!face) {
            // Nothing when the machine lacks the face; the caller then skips its test.
            return std::nullopt;
        }
        return fs::path(face->file);
    }

    TempDir base;
};

// ---------------------------------------------------------------------------
// [SECTION] PLATFORM AND PROCESS
// ---------------------------------------------------------------------------

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
TEST(Platform, IsLinuxHere) {
    EXPECT_EQ(PLATFORM_IDENTIFIER, "linux");
    EXPECT_EQ(PLATFORM_NAME, "Linux");
    EXPECT_TRUE(IS_LINUX);
    EXPECT_FALSE(IS_WINDOWS);
    EXPECT_FALSE(IS_MACOS);
    EXPECT_FALSE(IS_WEB_PLATFORM);
    // The lower-case spelling without spaces; the installed-font test shows that it finds the same
    // face as the full name.
    EXPECT_EQ(UI_FONT_FAMILY, "notosanscjkkr");
}

TEST(Platform, AudioDriverSetOnlyWhenUnset) {
    const char* outside = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string, because the pointer from getenv may not outlive the changes made
    // below.
    const std::optional<std::string> saved =
        outside != nullptr ? std::optional<std::string>(outside) : std::nullopt;

    struct Case {
        std::optional<std::string> before;
        std::string after;
    };
    // Unset and empty are different cases: an empty value counts as the user's choice and is kept.
    const Case cases[] = {
        {std::nullopt, "pulseaudio"},
        {"", ""},
        {"alsa", "alsa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.value_or("(unset)"));
        if (c.before) {
            setenv("SDL_AUDIODRIVER", c.before->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        setup_sdl_environment();
        const char* value = std::getenv("SDL_AUDIODRIVER");
        // Must hold before the comparison, which would read through a null pointer.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value, c.after);
    }

    // Puts back the value from outside, or its absence, so later tests see the environment they
    // started with.
    if (saved) {
        setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

TEST(ResourceBaseDir, IsTheProgramsFolderUnlessOverridden) {
    // The link names the running binary itself, so the expected folder doesn't depend on the
    // working directory.
    const fs::path program_dir = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(resource_base_dir(), program_dir);
    EXPECT_EQ(get_resource_path("assets/fonts/malgun.ttf"),
              (program_dir / "assets" / "fonts" / "malgun.ttf").string());

    // The folder doesn't have to exist: the override is returned as given, and nothing brings back
    // the program's own folder.
    set_resource_base_dir("/opt/elsewhere");
    EXPECT_EQ(resource_base_dir(), fs::path("/opt/elsewhere"));
    set_resource_base_dir(std::nullopt);
    EXPECT_EQ(resource_base_dir(), program_dir);
}
#endif

#ifdef _WIN32
TEST(Platform, IsWindowsHere) {
    EXPECT_EQ(PLATFORM_IDENTIFIER, "win32");
    EXPECT_EQ(PLATFORM_NAME, "Windows");
    EXPECT_TRUE(IS_WINDOWS);
    EXPECT_FALSE(IS_LINUX);
    EXPECT_FALSE(IS_MACOS);
    EXPECT_EQ(UI_FONT_FAMILY, "malgungothic");
}

TEST(Platform, PreparingMarksTheProcessDpiAwareAndLeavesTheAudioDriver) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Taken as a copy before the call, with a marker for unset, so that setting a variable that
    // was absent would show as a difference.
    const std::string audio_before = before != nullptr ? before : "(unset)";
    setup_sdl_environment();
    EXPECT_TRUE(IsProcessDPIAware());
    const char* after = std::getenv("SDL_AUDIODRIVER");
    EXPECT_EQ(after != nullptr ? after : "(unset)", audio_before);
}
#endif

// ---------------------------------------------------------------------------
// [SECTION] SHIPPED FILES
// ---------------------------------------------------------------------------

TEST_F(ShippedFilesTest, ResourcePathJoinsWithoutLookingForTheFile) {
    const std::pair<std::string_view, fs::path> cases[] = {
        {"assets/fonts/malgun.ttf", base.path / "assets" / "fonts" / "malgun.ttf"},
        {"assets/icons/주전자.png", base.path / "assets" / "icons" / u8"주전자.png"},
        {"malgun.ttf", base.path / "malgun.ttf"},
    };
    for (const auto& [relative, expected] : cases) {
        const std::string path = get_resource_path(relative);
        // The path is expected in UTF-8 on each platform. The bytes are copied one by one because
        // u8string may return a string of char8_t, which doesn't convert to std::string.
        const auto utf8 = expected.u8string();
        EXPECT_EQ(path, std::string(utf8.begin(), utf8.end()));
        // The name comes back although no such file was made, so a caller must be ready for a
        // missing file.
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(ShippedFilesTest, FontPathTakesTheFirstCandidateThatExists) {
    struct Case {
        std::vector<std::string> present;
        // Relative to the base; nothing means that no candidate should be found.
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"assets/fonts/malgun.ttf", "malgun.ttf", "NotoSansKR-VF.ttf"}, "assets/fonts/malgun.ttf"},
        {{"malgun.ttf", "NotoSansKR-VF.ttf"}, "malgun.ttf"},
        {{"NotoSansKR-VF.ttf"}, "NotoSansKR-VF.ttf"},
        // The second and third names are looked for at the top of the base only.
        {{"assets/fonts/NotoSansKR-VF.ttf"}, std::nullopt},
        {{"assets/malgun.ttf", "fonts/malgun.ttf"}, std::nullopt},
    };
    // One base for all cases: a stale answer from an earlier search would show.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found.value_or("(nothing)"));
        // Empties the base, so that only the files of the present case can be found.
        for (const auto& entry : fs::directory_iterator(base.path)) {
            fs::remove_all(entry.path());
        }
        for (const auto& file : c.present) {
            write_bytes(base.path / file, "font bytes");
        }
        const auto found = get_font_path();
        if (c.found) {
            EXPECT_EQ(found, get_resource_path(*c.found));
        } else {
            EXPECT_EQ(found, std::nullopt);
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] AN INSTALLED COPY
// ---------------------------------------------------------------------------
// Where an installed copy finds its files and writes its rows.

// Sets an environment variable (nothing = unset) for one scope, then restores it.
class ScopedEnv {
public:
    // Keeps the name as a pointer without copying it, so it must outlive the object; the callers
    // pass string literals.
    ScopedEnv(const char* name, std::optional<fs::path> value) : name_(name) {
        // The old value is read before set changes it. Scopes nested on the same variable
        // therefore unwind correctly, each restoring what it found.
        if (const char* before = std::getenv(name)) saved_ = fs::path(before);
        set(value);
    }
    ~ScopedEnv() { set(saved_); }

private:
    void set(const std::optional<fs::path>& value) {
#ifdef _WIN32
        // Widens byte by byte, which is right for ASCII names only.
        const std::wstring wide_name(name_, name_ + std::strlen(name_));
        // On Windows an empty value removes the variable, so nothing and an empty path come to the
        // same there.
        _wputenv_s(wide_name.c_str(), value ? value->c_str() : L"");
#else
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
#endif
    }
    const char* name_;
    // Nothing means the variable was not set, and the destructor then removes it again.
    std::optional<fs::path> saved_;
};

TEST(InstalledCopy, FindsItsFilesBesideTheProgramOrUnderShare) {
    const TempDir root;
    struct Case {
        const char* name;
        std::vector<fs::path> folders;  // made under the root
        fs::path program_dir;
        fs::path expected;
    };
    const Case cases[] = {
        {"a build or an unpacked zip", {"게임/assets"}, "게임", "게임"},
        {"installed as <prefix>/bin",
         {"usr/bin", "usr/share/tirrow/assets"},
         "usr/bin",
         "usr/share/tirrow"},
        {"assets beside win over share",
         {"opt/bin/assets", "opt/share/tirrow/assets"},
         "opt/bin",
         "opt/bin"},
        {"share is looked for only from a bin folder",
         {"x/game", "x/share/tirrow/assets"},
         "x/game",
         "x/game"},
        {"nothing anywhere", {"empty/bin"}, "empty/bin", "empty/bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one root but start from different top folders, so the assets made for
        // one can't be found by another.
        for (const auto& folder : c.folders) fs::create_directories(root.path / folder);
        // For usr/bin there is no usr/bin/assets, but usr/share/tirrow/assets exists, so the base
        // becomes usr/share/tirrow. Where nothing is found the program's folder itself comes back,
        // as for empty/bin.
        EXPECT_EQ(find_resource_base(root.path / c.program_dir), root.path / c.expected);
    }
}

TEST(InstalledCopy, RowsGoBesideAWritableCopyElseToTheUsersDataFolder) {
    const TempDir root;
    // Never created here, so that its absence can be checked after each case. The Korean part also
    // takes the path through non-ASCII handling.
    const fs::path data = root.path / "사용자" / "data";
    const fs::path home = root.path / "home";
#ifdef _WIN32
    const ScopedEnv data_home("LOCALAPPDATA", data);
    const fs::path user_rows = data / "tirrow" / "session_logs";
#else
    const ScopedEnv data_home("XDG_DATA_HOME", data);
    // Keeps the real home folder out of the test, should the lookup turn to HOME.
    const ScopedEnv home_env("HOME", home);
    const fs::path user_rows = data / "tirrow" / "session_logs";
#endif
    struct Case {
        const char* name;
        fs::path base;
        bool sessions_folder_exists;
        // Whether the installer's marker file lies in the base; it outweighs both a writable
        // folder and existing sessions.
        bool installer_note;
        fs::path expected;
    };
    const Case cases[] = {
        {"its own writable folder", root.path / "게임", false, false,
         root.path / "게임" / "session_logs"},
        {"a sessions folder already beside it", root.path / "old", true, false,
         root.path / "old" / "session_logs"},
        {"installed under share", root.path / "usr" / "share" / "tirrow", false, false, user_rows},
        {"installed, even with a sessions folder there", root.path / "usr2" / "share" / "tirrow",
         true, false, user_rows},
        // The installer's folder is the user's own and writable, yet uninstalling
        // empties it: the records must live elsewhere.
        {"put there by the installer", root.path / "Programs" / "Tirrow", false, true, user_rows},
        {"put there by the installer, a sessions folder beside it",
         root.path / "Programs2" / "Tirrow", true, true, user_rows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(c.base / "assets");
        if (c.sessions_folder_exists) fs::create_directories(c.base / "session_logs");
        if (c.installer_note) std::ofstream(c.base / INSTALLED_NOTE) << "installed\n";
        // data_dir_for picks the folder, and sessions_dir names the sessions folder inside it.
        // Both only work out paths, as the checks below confirm.
        EXPECT_EQ(sessions_dir(data_dir_for(c.base)), c.expected);
        // Deciding makes nothing: the folder appears when a session opens.
        EXPECT_EQ(fs::exists(c.base / "session_logs"), c.sessions_folder_exists);
        // Counts the entries to catch a file left over from trying whether the folder can be
        // written. With a sessions folder and a note, three are expected: assets, session_logs and
        // the note.
        EXPECT_EQ(std::distance(fs::directory_iterator(c.base), fs::directory_iterator()),
                  1 + int{c.sessions_folder_exists} + int{c.installer_note});
        // Holds even for the cases that chose a place below it: naming the user's folder doesn't
        // make it.
        EXPECT_FALSE(fs::exists(data));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] THE CHOSEN DATA FOLDER
// ---------------------------------------------------------------------------
// The data folder the user chose.

class ChosenDataDir : public ::testing::Test {
protected:
    // Hides a TIRROW_DATA_DIR set on the developer's machine, which would change the default; the
    // outside value returns when the fixture ends.
    const ScopedEnv no_env_{"TIRROW_DATA_DIR", std::nullopt};
    const TempDir root_;
};

TEST_F(ChosenDataDir, AUsableFolderHoldsTheRecordsAndOthersAreSaidInOneLine) {
    // Worked out before a folder is chosen, as the place each refused choice must fall back to.
    const fs::path default_sessions = sessions_dir(default_data_dir());
    // A plain file that two of the cases run into, once as the chosen folder and once as its
    // parent.
    std::ofstream(root_.path / "a file") << "x";
    struct Case {
        const char* name;
        fs::path chosen;
        // Only part of the message is given; the check looks for it anywhere in the line.
        const char* reason;  // nothing: the folder is used
    };
    const Case cases[] = {
        {"a new folder, made with its sessions folder", root_.path / "동기화" / "태블릿1", nullptr},
        {"a folder already there", root_.path, nullptr},
        {"a file in the way", root_.path / "a file", "is a file, not a folder"},
        {"a path under a file", root_.path / "a file" / "태블릿1", "is a file, not a folder"},
        {"an empty name", fs::path(), "the name is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataDirChoice choice = choose_data_dir(c.chosen);
        const auto& problem = choice.problem;
        if (!c.reason) {
            EXPECT_FALSE(problem) << *problem;
            EXPECT_EQ(sessions_dir(choice.folder), c.chosen / "session_logs");
            // Unlike data_dir_for, choosing a folder makes it, parents included, together with its
            // sessions folder.
            EXPECT_TRUE(fs::is_directory(c.chosen / "session_logs"));
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
        // Built in place: mingw's GCC warns of a false overlap in `"\"" + text`.
        std::string quoted = utf8_text(c.chosen);
        quoted.insert(quoted.begin(), '"');
        quoted.push_back('"');
        // The message must quote the refused name and also give the folder used instead, so that
        // the user knows where the records go. For the empty name the quotes stand with nothing
        // between them.
        EXPECT_NE(problem->find(quoted), std::string::npos) << *problem;
        EXPECT_NE(problem->find(utf8_text(default_sessions)), std::string::npos) << *problem;
        EXPECT_EQ(problem->find('\n'), std::string::npos);
        // A refused choice still returns a folder to use: the problem is reported, and the records
        // go to the default.
        EXPECT_EQ(sessions_dir(choice.folder), default_sessions);
    }
    // The refused choices left the file in the way as it was.
    EXPECT_TRUE(fs::is_regular_file(root_.path / "a file"));
}

TEST_F(ChosenDataDir, TheOptionWinsOverTheEnvironmentAndNeitherKeepsTheDefault) {
    const fs::path default_sessions = sessions_dir(default_data_dir());
    // Neither folder exists yet; each case names it only by path.
    const fs::path option = root_.path / "option", env = root_.path / "env";
    struct Case {
        std::optional<fs::path> option, env;
        fs::path expected_sessions;
    };
    const Case cases[] = {
        {option, env, option / "session_logs"},
        {std::nullopt, env, env / "session_logs"},
        {std::nullopt, fs::path(""), default_sessions},  // an empty variable is as if unset
        {std::nullopt, std::nullopt, default_sessions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option.value_or("(no option)").string() + " / " +
                     c.env.value_or("(unset)").string());
        // Lives for one pass of the loop, then returns the variable to the unset state held by the
        // fixture.
        const ScopedEnv variable("TIRROW_DATA_DIR", c.env);
        const DataDirChoice choice = choose_data_dir(c.option);
        // An empty variable is no problem, while an empty option is one, as the test above shows.
        EXPECT_FALSE(choice.problem);
        EXPECT_EQ(sessions_dir(choice.folder), c.expected_sessions);
    }
    // A variable naming a file says so under its own name.
    std::ofstream(root_.path / "file") << "x";
    // The file exists before the variable names it, so the failure comes from the variable and not
    // from a missing path.
    const ScopedEnv variable("TIRROW_DATA_DIR", root_.path / "file");
    const DataDirChoice choice = choose_data_dir(std::nullopt);
    const auto& problem = choice.problem;
    ASSERT_TRUE(problem);
    // Names the variable, so that a user who typed no option can tell where the bad folder came
    // from.
    EXPECT_NE(problem->find("TIRROW_DATA_DIR"), std::string::npos) << *problem;
    EXPECT_EQ(sessions_dir(choice.folder), default_sessions);
}

#if defined(__linux__)
TEST_F(ChosenDataDir, AFolderThatCannotBeWrittenKeepsTheDefault) {
    const fs::path locked = root_.path / "locked";
    fs::create_directories(locked);
    // Another user needs search permission on the parent to reach the locked folder at all; the
    // refusal should come from that folder alone.
    fs::permissions(root_.path, fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(locked, fs::perms::none);
    // Permission bits don't stop root, so a test run as root would succeed in writing. The choice
    // is therefore made through this helper.
    tirrow::testing::run_without_root([&] {
        const DataDirChoice choice = choose_data_dir(locked / "태블릿1");
        const auto& problem = choice.problem;
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(utf8_text(locked)), std::string::npos) << *problem;
        // Checks only that the locked folder is not used, not which folder takes its place.
        EXPECT_NE(sessions_dir(choice.folder), locked / "태블릿1" / "session_logs");
    });
    // Access comes back first: without it, the check below couldn't look inside, nor could the
    // folder's contents be removed afterwards.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(locked / "태블릿1"));
}
#endif

#if defined(__linux__)
TEST(InstalledCopy, TheRunningCopysRowsGoBesideIt) {
    // A build folder is a copy's own folder that it may write.
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
    // The file name is the given name with _sessions.csv added. weakly_canonical resolves links in
    // the part of the path that exists and allows the rest to be missing.
    EXPECT_EQ(sessions_file_in(sessions_dir(default_data_dir()), "velno_45_visual_discrimination"),
              fs::weakly_canonical(program / "session_logs") /
                  "velno_45_visual_discrimination_sessions.csv");
}

TEST(InstalledCopy, TheDataFolderFollowsXdgDataHomeElseHome) {
    struct Case {
        // Nothing means unset, a case apart from an empty value, though both fall back to HOME.
        std::optional<fs::path> xdg_data_home;
        std::optional<fs::path> home;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"/srv/data", "/home/a", "/srv/data"},
        {std::nullopt, "/home/a", "/home/a/.local/share"},
        {"", "/home/a", "/home/a/.local/share"},
        {"relative/data", "/home/a", "/home/a/.local/share"},  // not absolute: ignored
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg_data_home.value_or("(unset)").string());
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
        const ScopedEnv home("HOME", c.home);
        // With neither variable there is no folder to name, and the result is nothing rather than
        // a guess.
        EXPECT_EQ(user_data_dir(), c.expected);
    }
}

TEST(InstalledCopy, AFolderThatCannotBeWrittenSendsRowsToTheUsersDataFolder) {
    // The zip unpacked where its user may not write (Program Files, a folder of
    // another user): rows go to that user's data folder instead of being lost.
    const TempDir root;
    const fs::path base = root.path / "program";
    fs::create_directories(base / "assets");
    // Others may enter and list the parent, so that only the program folder's own bits decide the
    // outcome.
    fs::permissions(root.path, fs::perms::others_exec | fs::perms::others_read,
                    fs::perm_options::add);
    // Its owner may write here, everyone else may only read and enter.
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    tirrow::testing::run_without_root([&] {
        // This path doesn't exist, which does no harm: the decision only names the folder and
        // doesn't create it.
        const ScopedEnv data("XDG_DATA_HOME", fs::path("/nonexistent/data"));
        EXPECT_EQ(sessions_dir(data_dir_for(base)),
                  fs::path("/nonexistent/data/tirrow/session_logs"));
    });
    // The assets folder is still the only entry, so the attempt left nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), 1);
}
#endif

// ---------------------------------------------------------------------------
// [SECTION] INSTALLED FONTS
// ---------------------------------------------------------------------------

#ifdef __linux__
TEST(InstalledFont, FindsTheKoreanFaceInsideDebiansCollection) {
    if (!fs::exists(DEBIAN_NOTO_CJK)) {
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    }
    ASSERT_EQ(TTF_Init(), 0);
    // The compact and the full spelling must lead to the same face.
    for (const std::string_view family : {"notosanscjkkr", "Noto Sans CJK KR"}) {
        SCOPED_TRACE(family);
        const auto face = find_installed_font(family);
        ASSERT_TRUE(face);
        EXPECT_EQ(fs::path(face->file).extension(), ".ttc");
        // A collection holds several faces in one file, so the index matters: opening the file at
        // its first face would give the Japanese one.
        FontPtr font{TTF_OpenFontIndex(face->file.c_str(), 20, face->index)};
        ASSERT_TRUE(font) << TTF_GetError();
        EXPECT_EQ(family_of(font.get()), "Noto Sans CJK KR");
    }
}
#endif

#ifdef _WIN32
TEST(InstalledFont, MalgunGothicComesFromTheWindowsFontsFolder) {
    // A Windows folder of our own, named in Korean, with the embedded face
    // standing in for malgun.ttf.
    const TempDir windows;
    const fs::path windir = windows.path / u8"윈도우";
    const ScopedEnv windir_env("WINDIR", windir);
    // The folder holds no font yet. The later search for the same family succeeds, so this miss
    // must not be remembered.
    EXPECT_EQ(find_installed_font("malgungothic"), std::nullopt);

    const auto face = embedded_font_data();
    write_bytes(windir / "Fonts" / "malgun.ttf",
                std::string_view(reinterpret_cast<const char*>(face.data()), face.size()));
    for (const std::string_view family : {"malgungothic", "Malgun Gothic"}) {
        SCOPED_TRACE(family);
        const auto found = find_installed_font(family);
        ASSERT_TRUE(found);
        const auto expected = (windir / "Fonts" / "malgun.ttf").u8string();
        EXPECT_EQ(found->file, std::string(expected.begin(), expected.end()));
        ASSERT_EQ(TTF_Init(), 0);
        FontPtr font{TTF_OpenFontIndex(found->file.c_str(), 20, found->index)};
        ASSERT_TRUE(font) << TTF_GetError();
        EXPECT_TRUE(shows_ui_text(font.get()));
    }
    // Each family has its own file: a present malgun.ttf doesn't answer for another name.
    EXPECT_EQ(find_installed_font("notosanscjkkr"), std::nullopt);
}
#endif

TEST(InstalledFont, AFamilyThatIsNotInstalledGivesNothing) {
    // fontconfig offers the closest font it has for an unknown name, so the lookup must turn down
    // a substitute of another family.
    EXPECT_EQ(find_installed_font("tirrownosuchfamily"), std::nullopt);
    EXPECT_EQ(find_installed_font(""), std::nullopt);
}

// ---------------------------------------------------------------------------
// [SECTION] THE UI FONT
// ---------------------------------------------------------------------------

TEST_F(ShippedFilesTest, WithoutFilesOrFamilyTheEmbeddedFaceLoads) {
    EXPECT_GT(embedded_font_data().size(), 1000u);
    const FontPtr small = load_ui_font(20);
    const FontPtr large = load_ui_font(48);
    ASSERT_TRUE(small);
    ASSERT_TRUE(large);
    EXPECT_EQ(family_of(small.get()), "Noto Sans CJK KR");
    // The embedded face bears the same family name as the installed one, so the number of faces in
    // the file tells them apart.
    EXPECT_EQ(TTF_FontFaces(small.get()), 1) << "one face, not the installed collection";
    // Two sizes are open at once, so each load must give a font of its own.
    EXPECT_GT(TTF_FontHeight(large.get()), TTF_FontHeight(small.get()));
}

TEST_F(ShippedFilesTest, EmbeddedFaceHasEveryCharacterTheGameShows) {
    const FontPtr font = load_ui_font(24);
    ASSERT_TRUE(font);
    // Confirms that the embedded single face is the one being examined; an installed collection
    // could have characters that it lacks.
    ASSERT_EQ(TTF_FontFaces(font.get()), 1);

    std::vector<std::string_view> texts = {GAME_TITLE, GAME_SUBTITLE, LICENSE_TEXT, TRIAL_PROMPT,
                                           "0123456789"};
    for (const auto& [key, text] : TRANSLATIONS) {
        texts.push_back(text);
    }
    for (const auto& [reason, line] : NAME_PROBLEM_TEXTS) {
        texts.push_back(line);
    }
    // Icon names are checked too, along with the player list's markers, so a new icon needs its
    // characters in the embedded face.
    texts.insert(texts.end(), ICONS.begin(), ICONS.end());
    texts.insert(texts.end(), {MORE_PLAYERS_ABOVE, MORE_PLAYERS_BELOW});

    for (const auto text : texts) {
        for (const char32_t point : code_points(text)) {
            // Newlines split the text into lines and need no glyph.
            if (point == U'\n') {
                continue;
            }
            // EXPECT lets the loop go on, so one run lists every missing character with the text
            // it came from.
            EXPECT_TRUE(TTF_GlyphIsProvided32(font.get(), point))
                << "U+" << std::hex << static_cast<unsigned>(point) << " in \"" << text << "\"";
        }
    }
}

// Where a table of an OpenType file lies, from the file's table directory.
std::pair<std::size_t, std::size_t> table_range(std::string_view font, std::string_view tag) {
    const auto u16 = [&](std::size_t at) {
        // OpenType numbers are big-endian, so they are put together by hand whatever the machine's
        // byte order.
        return static_cast<std::size_t>(static_cast<unsigned char>(font[at]) << 8 |
                                        static_cast<unsigned char>(font[at + 1]));
    };
    const auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
    for (std::size_t i = 0, n = u16(4); i < n; ++i) {
        // The table count stands at byte 4, and records of 16 bytes follow a header of 12. The
        // second record (i = 1) starts at 28, with its offset at byte 36 and its length at 40. It
        // reads a file with one face, not a collection.
        const std::size_t entry = 12 + 16 * i;
        if (font.substr(entry, 4) == tag) return {u32(entry + 8), u32(entry + 12)};
    }
    // A size of 0 tells the caller that the table wasn't found.
    return {0, 0};
}

TEST_F(ShippedFilesTest, BrokenFontFileFallsThroughToTheEmbeddedFace) {
    const auto latin = latin_face();
    if (!latin) {
        GTEST_SKIP() << "no DejaVu Sans to stand for a shipped file";
    }
    std::ifstream real(*latin, std::ios::binary);
    const std::string latin_bytes{std::istreambuf_iterator<char>(real), {}};
    const auto embedded = embedded_font_data();
    const std::string embedded_bytes(reinterpret_cast<const char*>(embedded.data()),
                                     embedded.size());
    // Half of the file keeps its table directory, but that now points past the end of the data.
    const std::string half_of_embedded = embedded_bytes.substr(0, embedded.size() / 2);
    // Cut inside the character map, which lies after the outlines: the face
    // still opens, but every letter would be a box.
    const auto [cmap_at, cmap_size] = table_range(embedded_bytes, "cmap");
    // Without the table, the cut below would be an empty string and repeat the empty-file case.
    ASSERT_GT(cmap_size, 0u);
    // Keeps what lies before the table and half of the table itself: one of 200 bytes at offset
    // 1000 would leave the first 1100.
    const std::string cut_in_cmap = embedded_bytes.substr(0, cmap_at + cmap_size / 2);
    {
        ASSERT_EQ(TTF_Init(), 0);
        // The stream reads from the string without copying it, so cut_in_cmap must outlive the
        // font opened on it.
        SDL_RWops* stream =
            SDL_RWFromConstMem(cut_in_cmap.data(), static_cast<int>(cut_in_cmap.size()));
        // The 1 hands the stream over, so SDL_ttf closes it along with the font.
        const FontPtr opens{TTF_OpenFontRW(stream, 1, 24)};
        ASSERT_TRUE(opens) << "the cut face should still open, or this case shows nothing";
        EXPECT_FALSE(TTF_GlyphIsProvided32(opens.get(), U'단'));
        // Opening is not proof enough: shows_ui_text is what turns down a face that has lost its
        // letters.
        EXPECT_FALSE(shows_ui_text(opens.get()));
    }

    struct Case {
        const char* name;
        std::string bytes_at_first_candidate;
        // Puts a working Latin font at the second place, to show that it is not tried after the
        // first file fails.
        bool latin_at_second_candidate;
        std::string family;
    };
    const Case cases[] = {
        {"garbage, then the embedded face", "not a font at all", false, "Noto Sans CJK KR"},
        {"empty file, then the embedded face", "", false, "Noto Sans CJK KR"},
        // The file search stops at the first file that exists, whether it opens or not.
        {"truncated face, other files unread", half_of_embedded, true, "Noto Sans CJK KR"},
        {"cut in its character map: opens, shows boxes", cut_in_cmap, false, "Noto Sans CJK KR"},
        {"a face without Hangul", latin_bytes, false, "Noto Sans CJK KR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the second file left by an earlier case. Where there is none, remove just
        // returns false.
        fs::remove(base.path / "malgun.ttf");
        write_bytes(base.path / "assets" / "fonts" / "malgun.ttf", c.bytes_at_first_candidate);
        if (c.latin_at_second_candidate) {
            write_bytes(base.path / "malgun.ttf", latin_bytes);
        }
        const FontPtr font = load_ui_font(24);
        ASSERT_TRUE(font);
        // Each bad file must lead to the embedded face. The Latin one opens without trouble, so
        // only its lack of Hangul can rule it out.
        EXPECT_EQ(family_of(font.get()), c.family);
        EXPECT_TRUE(shows_ui_text(font.get()));
        EXPECT_TRUE(TTF_GlyphIsProvided32(font.get(), U'찾'));
    }
}

TEST_F(ShippedFilesTest, AGoodShippedFileWins) {
    if (!fs::exists(DEBIAN_NOTO_CJK)) {
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    }
    // Debian's collection, opened at its first face, stands for a shipped
    // Korean font that is not the embedded face.
    fs::create_directories(base.path / "assets" / "fonts");
    const fs::path shipped = base.path / "assets" / "fonts" / "malgun.ttf";
    // Receives the failure instead of an exception, so that the copy below can take over.
    std::error_code linked;
    fs::create_symlink(DEBIAN_NOTO_CJK, shipped, linked);
    if (linked) fs::copy_file(DEBIAN_NOTO_CJK, shipped);  // no symbolic links here (wine)
    const FontPtr font = load_ui_font(24);
    ASSERT_TRUE(font);
    // The first face of the collection is the Japanese one. Its name shows that the shipped file
    // was used and not the embedded KR face.
    EXPECT_EQ(family_of(font.get()), "Noto Sans CJK JP");
    EXPECT_GT(TTF_FontFaces(font.get()), 1);
}

// The installed family is looked up through fontconfig on Linux; Windows'
// own lookup has its test above.
#ifdef __linux__
TEST_F(ShippedFilesTest, InstalledFamilyComesBeforeTheEmbeddedFace) {
    if (!fs::exists(DEBIAN_NOTO_CJK)) {
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    }
    // Undoes the fixture's default for this test; TearDown leaves the setting on in any case.
    set_installed_fonts_enabled(true);
    // The broken shipped file makes the search move on, which shows the whole order: shipped file,
    // installed family, embedded face.
    write_bytes(base.path / "assets" / "fonts" / "malgun.ttf", "not a font at all");
    const FontPtr font = load_ui_font(24);
    ASSERT_TRUE(font);
    EXPECT_EQ(family_of(font.get()), "Noto Sans CJK KR");
    EXPECT_GT(TTF_FontFaces(font.get()), 1) << "the face comes from the installed collection";
    EXPECT_TRUE(TTF_GlyphIsProvided32(font.get(), U'漢'));
}
#endif

}  // namespace
}  // namespace tirrow
