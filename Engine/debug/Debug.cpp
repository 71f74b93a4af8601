#include "Engine/debug/Debug.h"

#include "Engine/assets/Font.h"
#include "Engine/assets/FontLoader.h"
#include "Engine/core/Config.h"
#include "Engine/core/Log.h"

void Debug_Init() {
  zel::warningsEnabled = zel::Config::GetInt("silenceWarnings", 0, 1, 0) == 0;
  zel::errorsEnabled = zel::Config::GetInt("silenceErrors", 0, 1, 0) == 0;
  zel::LoadDefaultFont();
}

void Debug_Shutdown() { zel::SetDefaultFont(zel::sptr<zel::Font*>()); }
