#pragma once
// How the rest of the simulation reads and tests a Player, and the forwarders
// that hand a Player's request to its controller.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// Word +4 of any record (a Player's position record).
uint32_t GetWord4(Guest& g, uint32_t record);
uint32_t GetByte28(Guest& g, uint32_t record);
uint32_t GetPlayerTeam(Guest& g, GuestPtr<Player> player);
// Word +88 of any record (a Player's roster record, a Team's first player).
uint32_t GetWord88(Guest& g, uint32_t record);
float GetPlayerControllerFloat380(Guest& g, GuestPtr<Player> player);
// 1 once per expiry: the timer is put back to the origin as it answers.
uint32_t ExpirePlayerTimer64(Guest& g, GuestPtr<Player> player);
uint32_t IsPlayerTimer68Over(Guest& g, GuestPtr<Player> player);
uint32_t IsFloat76Above(Guest& g, GuestPtr<Player> player);
uint32_t IsHolderControllerByte53Set(Guest& g, GuestPtr<Player> player);
uint32_t IsPlayerSideMatchWord76(Guest& g, GuestPtr<Player> player);

uint32_t IsPlayerStateTimerPositive(Guest& g, GuestPtr<Player> player);
void SetControllerCatchState(Guest& g, GuestPtr<Player> player);
void RunControllerUnlessState2(Guest& g, GuestPtr<Player> player);
void ReevaluateController(Guest& g, GuestPtr<Player> player);
void SetPlayerControllerPosition(Guest& g, GuestPtr<Player> player, GuestPtr<be<float>> position);
void StartPlayerTurn(Guest& g, GuestPtr<Player> player, int32_t sector, uint32_t flag);
int32_t GetPlayerFacingSector(Guest& g, GuestPtr<Player> player);
uint32_t IsControllerMovingKind123(Guest& g, GuestPtr<Player> player);
uint32_t IsPlayerMoveInLastPart(Guest& g, GuestPtr<Player> player);
uint32_t IsControllerMoving(Guest& g, GuestPtr<Player> player);
uint32_t IsControllerState11(Guest& g, GuestPtr<Player> player);
int32_t GetPlayerMoveStepsLeft37(Guest& g, GuestPtr<Player> player);
int32_t GetPlayerMoveStepsLeft17(Guest& g, GuestPtr<Player> player);
uint32_t IsControllerFlag301Moving(Guest& g, GuestPtr<Player> player);
uint32_t IsPlayerControllerState3Expired(Guest& g, GuestPtr<Player> player);

}  // namespace title
