// language: every text the player reads. Korean only; there is no switching.
//
//  [X] TRANSLATIONS: a key per line; a line may name values ("{name}"),
//      which get_text fills in
//  [X] NAME_PROBLEM_TEXTS: the line for each reason a name or a change of
//      players is refused, which the players' book gives as a NameProblem
//  [X] the title, the guide and the host page's dialogs
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tirrow {

enum class NameProblem;
struct NameRefusal;

inline constexpr std::string_view GAME_TITLE = "Tirrow";
inline constexpr std::string_view GAME_SUBTITLE =
    "거의 같은 그림 가운데 하나만 다릅니다. 찾아 보세요.";
inline constexpr std::string_view PAPER_BASIS =
    "시각 변별·세부 주의 훈련 · 관련 연구를 참고했습니다";
extern const std::string_view LICENSE_TEXT;
// Every question's prompt, and the top bar's instruction.
inline constexpr std::string_view TRIAL_PROMPT = "다른 하나를 찾아 주세요.";

extern const std::array<std::pair<std::string_view, std::string_view>, 40> TRANSLATIONS;

// One line per NameProblem, in the enumeration's order. A line may name the
// refused character ("{character}"), the player whose name it looks like
// ("{name}"), or the longest a name may be and how long it is ("{max}",
// "{count}").
extern const std::array<std::pair<NameProblem, std::string_view>, 16> NAME_PROBLEM_TEXTS;

// A value that a line names, as "{name}" in the line.
struct TextValue {
    std::string_view name;
    std::string_view value;
};

// The line with each "{name}" of the values written as its value.
std::string fill_in(std::string_view line, std::initializer_list<TextValue> values);

// The level-complete screen's line, such as "이번 단계에서 찾은 그림 4 / 5".
std::string level_summary_line(int found, int targets);
// Who plays, on the title screen: "김영희 님".
std::string player_greeting(const std::string& name);
// The game-complete screen's line, such as "전체 찾은 그림 87".
std::string game_total_line(int total_found);
// The title screen's days of this week: "이번 주 3일 연습했습니다.", nothing for none.
std::string practice_week_line(int days);
// Under the game's total when it is complete: "이번 달 5일째 연습입니다."
std::string practice_month_line(int days);
// The days of the week as the title screen names them, Monday first.
inline constexpr std::array<std::string_view, 7> WEEKDAY_NAMES = {"월", "화", "수", "목",
                                                                  "금", "토", "일"};

// The host page's dialogs in the web build: the texts the player reads.
struct DialogTexts {
    std::string_view kicker;
    std::string_view title;
    std::string_view body;
    std::string_view primary_label;
    std::string_view secondary_label;  // empty: the dialog has one button
};
inline constexpr DialogTexts LEVEL_COMPLETE_DIALOG{
    "ROUND CLEAR", "단계를 마쳤습니다", "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.",
    "다음 단계", "메인으로"};
inline constexpr DialogTexts GAME_COMPLETE_DIALOG{
    "COMPLETE", "모든 단계를 마쳤습니다", "메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.",
    "메인으로", ""};
inline constexpr DialogTexts GUIDE_DIALOG{
    "GUIDE", "게임 안내", "메인으로 버튼이나 Esc 키로 빠져나올 수 있습니다.", "메인으로", ""};

class LanguageManager {
public:
    std::string current_language = "ko";

    // The catalogue text for key; a key the catalogue lacks comes back unchanged.
    std::string get_text(std::string_view key) const;
    // The same, with the values the line names filled in.
    std::string get_text(std::string_view key, std::initializer_list<TextValue> values) const;
    // Why a name or a change of players was refused, as the name field says it.
    std::string name_problem_text(const NameRefusal& refusal) const;
    std::string get_current_language() const { return current_language; }
    std::string get_title() const { return std::string(GAME_TITLE); }
    std::string get_subtitle() const { return std::string(GAME_SUBTITLE); }
    std::string get_license_text() const { return std::string(LICENSE_TEXT); }
};

}  // namespace tirrow
