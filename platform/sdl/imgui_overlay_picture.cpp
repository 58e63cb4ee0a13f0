/*
 * Renders one ImGui frame off screen and returns it as pixels. An SDL surface backs a software
 * renderer, and a temporary ImGui context draws through it: the caller's fill_atlas runs before
 * the frame starts, its draw while the window is open. The finished surface is then copied into
 * the caller's picture, and all that was made here is torn down before returning.
 */
#include "platform/sdl/imgui_overlay_picture.h"

#include <SDL.h>
#include <imgui_impl_sdlrenderer.h>

namespace kobu::platform::sdl {

bool draw_overlay_picture(int width, int height, const char* name, const ImVec4& background,
                          const OverlayDrawing& drawing, MovieFrame& picture) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (renderer == nullptr) {
    // Reached with a null surface too, which SDL_FreeSurface ignores.
    SDL_FreeSurface(surface);
    return false;
  }
  // A context of its own, so that a dialog's context (if one is open) is left as it was.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DeltaTime = 1.0f / 60.0f;
  ImVector<ImWchar> ranges;
  drawing.fill_atlas(io, ranges);
  ImGui_ImplSDLRenderer_Init(renderer);
  // The first call builds the font texture, and so the atlas, which reads `ranges` here; that is
  // why the vector belongs to this function and not to the callback.
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, background);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                  ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoScrollWithMouse);
  drawing.draw(*ImGui::GetWindowDrawList(), *ImGui::GetFont());
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  ImGui::Render();
  // Opaque black lies under the window, so a translucent background mixes with black.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  // SDL queues draw commands; without the flush, the surface's memory read below could lack them.
  SDL_RenderFlush(renderer);
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  // The surface's pitch may include padding; the copy has none, so pixel (x, y) lands at index y *
  // width + x.
  SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch, SDL_PIXELFORMAT_ARGB8888,
                    picture.pixels.data(), width * 4);
  // The backend frees its font texture here, so its context must still be current and the renderer
  // alive.
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(previous);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return true;
}

}  // namespace kobu::platform::sdl
