/*
 * Keeps one unowned pointer to the running map's receiver; a later registration replaces it, and
 * clearing with a stale receiver changes nothing.
 */
#include "game/race/GiftReceiver.h"

#include "engine/core/Runtime.h"

namespace game {
namespace {
GiftReceiver* g_receiver = nullptr;
engine::StaticReset resetReceiver([] { g_receiver = nullptr; });
}  // namespace

GiftReceiver* giftReceiver() { return g_receiver; }
void setGiftReceiver(GiftReceiver* receiver) { g_receiver = receiver; }
void clearGiftReceiver(const GiftReceiver* receiver) {
  if (g_receiver == receiver) g_receiver = nullptr;
}

}  // namespace game
