#include "language.hpp"

#include <algorithm>

namespace tirrow {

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

const std::array<std::pair<std::string_view, std::string_view>, 31> TRANSLATIONS = {{
    {"press_space", "화면을 눌러 시작하세요"},
    {"controls", "거의 같은 그림 가운데 하나만 다릅니다. 찾아 보세요."},
    {"level", "단계"},
    {"question", "문항"},
    {"score", "점수"},
    {"study_hint", "연구 힌트"},
    {"paper_basis", PAPER_BASIS},
    {"find_all", "다른 하나를 찾아 주세요."},
    {"pick_answer", "다른 하나를 찾아 주세요."},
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
}};

std::string LanguageManager::get_text(std::string_view key) const {
    const auto found = std::find_if(TRANSLATIONS.begin(), TRANSLATIONS.end(),
                                    [key](const auto& entry) { return entry.first == key; });
    return std::string(found != TRANSLATIONS.end() ? found->second : key);
}

std::string level_summary_line(int found, int targets) {
    return "이번 단계에서 찾은 그림 " + std::to_string(found) + " / " + std::to_string(targets);
}

std::string player_greeting(const std::string& name) { return name + " 님"; }

std::string game_total_line(int total_found) {
    return "전체 찾은 그림 " + std::to_string(total_found);
}

}  // namespace tirrow
