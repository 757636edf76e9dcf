#pragma once
// The built-in themes put into effect: registered at start, made the light-
// and dark-mode themes, and chosen by the appearance setting, following the
// system's appearance while the setting is System.

namespace vantorel {

namespace kit {
class AppContext;
class Window;
}  // namespace kit

// Registers the built-in themes, sets the interface font ("Segoe UI", 14
// pixels) and applies the appearance setting to the application.
void install_themes(kit::AppContext& app_context);

// Applies the appearance setting to the application, as it is stored now.
void apply_appearance_setting(kit::AppContext& app_context);

// Applies the appearance setting to the window and, for the window's whole
// life, follows the system's changes while the setting is System.
void apply_appearance(kit::Window& window, kit::AppContext& app_context);

}  // namespace vantorel
