/*
 * Ties the text ids 1600 to 1622 to their English strings in one constant table and passes it to
 * MetRegisterTexts during static initialisation, so nothing here has to be called.
 */
#include "vorn/menu/framework/texts/MetTextTable.h"

// The texts of the jukebox playlist screens.
// Windows-1252: "\256" is the registered sign and "\231" the trademark sign.

namespace {

constexpr MetTextEntry kTexts[] = {
    {1600, "JUKEBOX"},
    {1601, "PLAYLISTS"},
    {1602, "NEW PLAYLIST"},
    {1603, "EDIT PLAYLIST"},
    {1604, "PLAY"},
    {1605, "DELETE"},
    {1606, "SAVE"},
    {1607, "SONGS"},
    {1608, "PLAYLIST"},
    {1609, "ADD"},
    {1610, "REMOVE"},
    {1611, "SHUFFLE"},
    {1612, "REPEAT"},
    {1613, "JUKEBOX: SELECT PLAYLIST"},
    {1614, "JUKEBOX: EDIT PLAYLIST"},
    {1615, "play the songs of this playlist"},
    {1616, "add the selected song to the playlist"},
    {1617, "remove the selected song from the playlist"},
    {1618, "The playlist is full."},
    {1619, "The playlist is empty."},
    {1620, "Are you sure you want to delete this playlist?"},
    {1621, "<FC> d <F2>ACCEPT    <FC> b <F2>BACK"},
    {1622, "<FC>b<F2> BACK"},
};

// The variable exists for its initialiser, which performs the registration; kTexts is a
// compile-time constant and so is ready by then.
[[maybe_unused]] const bool kAdded = MetRegisterTexts(kTexts);

}  // namespace
