// language: the Korean texts by key with their values filled in, and the
// lines made from counts and names.
#include "language.hpp"

#include <algorithm>

#include "players.hpp"

namespace tirrow {

// One string built from adjacent literals: nothing is inserted between them, so each line of the
// guide needs its own \n. Longer items are broken by hand, their next line indented by two spaces.
const std::string_view LICENSE_TEXT =
    "Tirrow 안내\n"
    "\n"
    "연구 힌트\n"
    "- 거의 같아 보이는 것들 사이에서 하나만 다른 것을 찾으려면\n"
    "  하나하나 꼼꼼히 살펴야 합니다. 시지각과 주의 유지를 함께 씁니다.\n"
    "- 앞 단계에서는 좌우가 뒤집혀 금방 눈에 띄지만,\n"
    "  뒤 단계에서는 조금 기울었거나 조금 작을 뿐이라 더 자세히 봐야 합니다.\n"
    "\n"
    "조작 방법\n"
    "- 여러 칸에 거의 같은 그림이 놓여 있습니다.\n"
    "- 그중 하나만 다릅니다. 그 칸을 눌러 주세요.\n"
    "- 시간 제한이 없으니 천천히 비교해 보세요.\n"
    "\n"
    "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.\n"
    "특정 기관의 검사나 프로그램과는 관련이 없습니다.\n"
    "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.\n";

// Looked up by a linear search in which the first equal key wins. The array's size is written out:
// one entry too many does not compile, but one too few leaves an empty pair at the end, so change
// the 40 with the entries.
const std::array<std::pair<std::string_view, std::string_view>, 40> TRANSLATIONS = {{
    {"press_space", "화면을 눌러 시작하세요"},
    {"controls", GAME_SUBTITLE},
    {"level", "단계"},
    {"question", "문항"},
    {"score", "점수"},
    {"study_hint", "연구 힌트"},
    {"paper_basis", PAPER_BASIS},
    {"find_all", TRIAL_PROMPT},
    {"pick_answer", TRIAL_PROMPT},
    {"correct", "맞았습니다."},
    {"wrong", "다시 한 번 살펴보세요."},
    {"trial_done", "찾았습니다."},
    {"complete", "단계를 마쳤습니다."},
    {"all_complete", "모든 단계를 마쳤습니다."},
    {"next_level", "화면을 누르면 다음 단계로 갑니다."},
    {"menu", "화면을 누르면 처음 화면으로 돌아갑니다."},
    {"press_i", "I: 게임 안내"},
    {"license_title", "게임 안내"},
    {"press_esc", "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다."},
    {"change_player", "사람 바꾸기"},
    {"press_p", "P: 사람 바꾸기"},
    {"add_player", "새 사람 추가"},
    {"no_name", "이름 없이 하기"},
    {"back", "돌아가기"},
    {"rename_player", "이름 고치기"},
    {"type_name", "이름을 적어 주세요."},
    {"ok", "확인"},
    {"cancel", "취소"},
    {"players_hint", "화살표로 고르고 Enter를 누르세요. ESC: 처음 화면으로"},
    {"name_hint", "Enter: 확인    ESC: 취소"},
    {"busy", "게임을 마친 뒤에 사람을 바꿀 수 있습니다."},
    {"level_summary", "이번 단계에서 찾은 그림 {found} / {targets}"},
    {"game_total", "전체 찾은 그림 {total}"},
    {"greeting", "{name} 님"},
    {"practice_week", "이번 주 {days}일 연습했습니다."},
    {"practice_month", "이번 달 {days}일째 연습입니다."},
    // The web page's players screen, when the game cannot answer it.
    {"game_loading", "게임을 불러오는 중입니다."},
    {"name_not_saved", "이름을 저장하지 못했습니다. 잠시 뒤에 다시 해 주세요."},
    // The terminal, for whoever started the game from one.
    {"platform", "현재 플랫폼: {platform}"},
    {"session_not_written",
     "세션 기록을 쓰지 못했습니다: {reason} (기록은 보관했다가 다음 기회에 다시 씁니다)"},
}};

// The braces here may name only max, count, character and name, the values that name_problem_text
// hands over; another name would reach the player with its braces. The size follows the entries,
// as above.
const std::array<std::pair<NameProblem, std::string_view>, 16> NAME_PROBLEM_TEXTS = {{
    {NameProblem::empty, "이름을 적어 주세요."},
    {NameProblem::invisible_character,
     "줄바꿈이나 탭 같은 보이지 않는 글자는 이름에 쓸 수 없습니다."},
    {NameProblem::unreadable_character, "읽을 수 없는 글자가 섞여 있습니다. 다시 적어 주세요."},
    {NameProblem::too_long, "이름은 {max}자까지 쓸 수 있습니다. 지금은 {count}자입니다."},
    {NameProblem::forbidden_character, "이름에는 {character} 글자를 쓸 수 없습니다."},
    {NameProblem::nothing_visible, "이름에 보이는 글자가 없습니다. 글자를 적어 주세요."},
    {NameProblem::leading_dot, "이름은 점(.)으로 시작할 수 없습니다."},
    {NameProblem::trailing_dot_or_space, "이름은 점(.)이나 빈칸으로 끝날 수 없습니다."},
    {NameProblem::device_name,
     "CON, NUL, COM1 같은 이름은 컴퓨터가 따로 쓰는 이름이라 쓸 수 없습니다."},
    {NameProblem::unnamed_words,
     "‘이름 없이’는 이름 없이 할 때 쓰는 말이라 이름으로 쓸 수 없습니다."},
    {NameProblem::folder_file_name, "기록 폴더에 있는 파일과 이름이 같아 쓸 수 없습니다."},
    {NameProblem::taken, "‘{name}’ 님이 이미 있습니다. 다른 이름을 적어 주세요."},
    {NameProblem::folder_taken, "그 이름은 기록 폴더에 이미 있습니다. 다른 이름을 적어 주세요."},
    {NameProblem::folder_not_made,
     "이 컴퓨터에 기록 폴더를 만들 수 없어 사람을 추가하지 못했습니다."},
    {NameProblem::no_such_player, "이름을 바꿀 사람을 찾지 못했습니다."},
    {NameProblem::folder_not_moved,
     "기록 폴더의 이름을 바꾸지 못했습니다. 폴더를 열어 둔 프로그램이 있으면 닫고 다시 해 "
     "주세요."},
}};

// Replaces each {name} in the line by the value of that name. With days = 3, "이번 주 {days}일"
// becomes "이번 주 3일". A value that itself holds "{days}" is copied as it stands.
std::string fill_in(std::string_view line, std::initializer_list<TextValue> values) {
    std::string out;
    // Only a first guess at the size: longer values make the string grow.
    out.reserve(line.size());
    // Left to right through the line only: a value is never read for names.
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t open = line.find('{', at);
        // The search for the closing brace begins at the opening one, so a lone } before it stays
        // ordinary text. With no opening brace, close is npos too, and the one test below covers
        // both cases.
        const std::size_t close = open == std::string_view::npos ? open : line.find('}', open);
        if (close == std::string_view::npos) {
            // No complete pair is left: the rest is copied, an unclosed { included.
            out += line.substr(at);
            break;
        }
        out += line.substr(at, open - at);
        // The text between the braces: for {days} with open at 0, close is 5 and the name is the 4
        // characters from 1.
        const std::string_view name = line.substr(open + 1, close - open - 1);
        const auto value = std::find_if(values.begin(), values.end(),
                                        [name](const TextValue& v) { return v.name == name; });
        // An unknown name keeps its braces, so a missing value shows in the text instead of
        // leaving a gap.
        out += value != values.end() ? value->value : line.substr(open, close - open + 1);
        // Always past the closing brace, so each round moves forward and the loop ends.
        at = close + 1;
    }
    return out;
}

// An unknown key comes back as its own text, so a caller can't tell a missing entry from a found
// one by an empty result.
std::string LanguageManager::get_text(std::string_view key) const {
    const auto found = std::find_if(TRANSLATIONS.begin(), TRANSLATIONS.end(),
                                    [key](const auto& entry) { return entry.first == key; });
    return std::string(found != TRANSLATIONS.end() ? found->second : key);
}

// Braces in an unknown key are filled in as well, since the key then stands in for the line.
std::string LanguageManager::get_text(std::string_view key,
                                      std::initializer_list<TextValue> values) const {
    return fill_in(get_text(key), values);
}

std::string LanguageManager::name_problem_text(const NameRefusal& refusal) const {
    const auto found =
        std::find_if(NAME_PROBLEM_TEXTS.begin(), NAME_PROBLEM_TEXTS.end(),
                     [&](const auto& entry) { return entry.first == refusal.reason; });
    // A reason without an entry gives an empty string, not a fallback message.
    if (found == NAME_PROBLEM_TEXTS.end()) return {};
    const std::string max = std::to_string(MAX_NAME_LENGTH);
    const std::string count = std::to_string(refusal.length);
    // All four values go in whatever the reason, and those the text does not name are ignored. The
    // refusal's shown text serves as both character and name, as no text uses both.
    return fill_in(
        found->second,
        {{"max", max}, {"count", count}, {"character", refusal.shown}, {"name", refusal.shown}});
}

// With 3 found of 5, the line ends in "3 / 5". The counts are not checked against each other.
std::string level_summary_line(int found, int targets) {
    return LanguageManager().get_text(
        "level_summary", {{"found", std::to_string(found)}, {"targets", std::to_string(targets)}});
}

std::string player_greeting(const std::string& name) {
    return LanguageManager().get_text("greeting", {{"name", name}});
}

std::string game_total_line(int total_found) {
    return LanguageManager().get_text("game_total", {{"total", std::to_string(total_found)}});
}

// No days gives an empty line, unlike practice_month_line, which would write out a 0.
std::string practice_week_line(int days) {
    if (days < 1) return {};
    return LanguageManager().get_text("practice_week", {{"days", std::to_string(days)}});
}

std::string practice_month_line(int days) {
    return LanguageManager().get_text("practice_month", {{"days", std::to_string(days)}});
}

}  // namespace tirrow
