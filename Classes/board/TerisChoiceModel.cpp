/*
 * Holds the tray's pieces in owning slots and fills them with shapes drawn by TerisShapeFactory. A
 * null slot is what counts as empty: generateChoice() fills only those, generateGiftAt() replaces
 * whatever is there, and freeAt() empties one again. Pointers returned by choiceAt() and pieceAt()
 * stay owned by the slot, so they dangle once it is freed or replaced.
 */
#include "board/TerisChoiceModel.h"

#include "board/TerisShapeFactory.h"
#include "engine/base/Log.h"
#include "levels/GameState.h"

namespace {
constexpr const char* kFile = "Classes/TerisChoiceModel";
TerisChoiceModel* g_choiceModel = nullptr;
} // namespace

TerisChoiceModel* TerisChoiceModel::choiceModel() {
    if (!g_choiceModel) g_choiceModel = new TerisChoiceModel();
    return g_choiceModel;
}

void TerisChoiceModel::release() {
    delete g_choiceModel;
    g_choiceModel = nullptr;
}

TerisShapeDefine* TerisChoiceModel::choiceAt(int index) const {
    if (!ENG_CHECK(index >= 0 && index < kSlotCount, kFile, "choiceAt")) return nullptr;
    return slots[index].get();
}

bool TerisChoiceModel::isChoiceEmpty() const {
    for (const auto& slot : slots)
        if (slot) return false;
    return true;
}

void TerisChoiceModel::freeAt(int index) {
    if (!ENG_CHECK(index >= 0 && index < kSlotCount, kFile, "freeAt")) return;
    slots[index].reset();
}

TerisShapeDefine* TerisChoiceModel::pieceAt(int index) {
    if (!ENG_CHECK(index >= 0 && index < kSlotCount, kFile, "pieceAt")) return nullptr;
    if (!slots[index]) {
        slots[index] = std::make_unique<TerisShapeDefine>();
        TerisShapeFactory::shapeFactory()->generateTileDef(slots[index]->tileDef);
    }
    return slots[index].get();
}

void TerisChoiceModel::generateGiftAt(int index, int score) {
    if (!ENG_CHECK(index >= 0 && index < kSlotCount, kFile, "generateGiftAt")) return;
    TerisShapeFactory* factory = TerisShapeFactory::shapeFactory();
    auto piece = std::make_unique<TerisShapeDefine>();
    factory->generateGiftShape(piece->cells, score);
    factory->generateGiftDef(piece->tileDef);
    // The move destroys the slot's former piece, so pointers to it must be dropped before this
    // call.
    slots[index] = std::move(piece);
}

void TerisChoiceModel::generateChoice(int mode, int score) {
    TerisShapeFactory* factory = TerisShapeFactory::shapeFactory();
    const GameState* gs = GameState::instance();
    for (auto& slot : slots) {
        if (slot) continue;
        auto piece = std::make_unique<TerisShapeDefine>();
        factory->generateTileDef(piece->tileDef);
        // The flag is read but not cleared here, so every slot still empty in this call receives a
        // gift.
        if (gs->giftPending) {
            factory->generateGiftShape(piece->cells, score);
            factory->generateGiftDef(piece->tileDef);
        } else if (mode == 1) {
            // Each draw can advance the easy-shape count: with the mode on and the count at 14,
            // the first empty slot gets a small shape and the next one a normal draw.
            factory->generateShape(piece->cells, score);
        } else if (mode == 2) {
            factory->generateSpeShape(piece->cells, score);
        } else {
            factory->generateShapeCoin(piece->cells, score);
        }
        slot = std::move(piece);
    }
}
