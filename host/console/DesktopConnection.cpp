// Apart from the window, since the desktop's own headers define names that the console's use.

#include <SDL.h>
#include <SDL_syswm.h>

namespace host {

int DesktopConnection(SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    return ConnectionNumber(info.info.x11.display);
#endif
  (void)window;
  return -1;
}

}  // namespace host
