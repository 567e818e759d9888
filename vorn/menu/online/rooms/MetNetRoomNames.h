#pragma once

/// The registry names of the screens of chatting, hosting and the launch rooms, and of the lobby screens they lead
/// back to.
namespace MetNetName {

inline constexpr const char* kLobby = "MetNetMainScreen";
inline constexpr const char* kLobbyChat = "MetNetChatMainScreen";
inline constexpr const char* kRoomChat = "MetNetChatLaunchScreen";
inline constexpr const char* kChatrooms = "MetNetMainChatroomsScreen";
inline constexpr const char* kNewChatroom = "MetNetMainNewChatScreen";
inline constexpr const char* kHosting = "MetNetHostingScreen";
inline constexpr const char* kHostRoom = "MetNetLaunchHostScreen";
inline constexpr const char* kGuestRoom = "MetNetLaunchClientScreen";
inline constexpr const char* kSessionPanel = "MetNetLaunchSessionScreen";
inline constexpr const char* kPlayerPanel = "MetNetLaunchPlayerScreen";
inline constexpr const char* kEnd = "MetNetEndScreen";
inline constexpr const char* kEndRemix = "MetNetEndRemixScreen";
inline constexpr const char* kSaveRemix = "MetSaveRemixScreen";

}  // namespace MetNetName
