#include "vorn/playview/Renderer.h"

// TODO(playview): load the shared and the level's render files in the background.
void Renderer::LoadCommon() {}
void Renderer::LoadLevel(const GameParams&) {}
void Renderer::UnloadLevel() {}
void Renderer::UnloadAll() {}
float Renderer::CommonLoadProgress() { return 1.0f; }
float Renderer::LevelLoadProgress() { return 1.0f; }
