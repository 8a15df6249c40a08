/*
 * Empties the store behind PlayerPreferences after logging a warning; the level number held in
 * memory stays and no change notification fires.
 */
#include "game/LevelOptions.h"

#include "economy/PlayerPreferences.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"

void LevelOptions::ClearPreferences() {
    tu::Log::Warning("Developer option: deleting every saved preference");
    PlayerPreferences::Prefs().DeleteAll();
}
