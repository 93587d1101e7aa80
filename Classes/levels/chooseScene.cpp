#include "levels/chooseScene.h"

#include "engine/base/Settings.h"
#include "levels/GameState.h"

chooseScene* chooseScene::create() { return eng::createObject<chooseScene>(); }

bool chooseScene::init() {
    if (!eng::Scene::init()) return false;
    openHome();
    return true;
}

void chooseScene::clearLevelData() {
    eng::Settings& s = eng::Settings::instance();
    s.setString("game_state_json", "");
    s.setString("levelChoice", "");
}

void chooseScene::openHome() {
    GameState::instance()->boardSize = 8;
    eng::Settings& s = eng::Settings::instance();
    if (s.getInt("levelBest", 0) == 0) s.setInt("levelBest", 1);
    if (s.getBool("isOpened", false)) clearLevelData();
    else s.setInt("coinNum", 0);
    s.setBool("isOpened", true);
}
