/*
 * Owns the single GameState through a file-local pointer, which release() resets to null.
 */
#include "levels/GameState.h"

namespace {
GameState* g_gameState = nullptr;
}

GameState* GameState::instance() {
    if (!g_gameState) g_gameState = new GameState();
    return g_gameState;
}

void GameState::release() {
    delete g_gameState;
    g_gameState = nullptr;
}
