/*
 * Supplies the framework's own texts as one constant array that registers itself during static
 * initialisation. MetInitTextTable later puts its entries into the table, from where MetGetText
 * serves them by number. The numbers must agree with the constants in the MetText namespace, since
 * code asks for 800 through kOk and nothing checks the match.
 */
#include "vorn/menu/framework/texts/MetTextTable.h"

// The texts of the framework itself: skill names, the keyboard's and the tips pages' messages, the connection
// failures, and the titles and captions of the dialogue box. Windows-1252: "\xAE" is the registered sign.

namespace {

// A hex escape takes in every hex digit that follows it, so the literals are cut after "\xAE".
// Written in one piece, "\xAE2" would be read as the single value 0xAE2, which does not fit a
// char, instead of the sign followed by a 2. The compiler joins the adjacent pieces again, so the
// cut does not show in the text.
constexpr MetTextEntry kFrameworkTexts[] = {
    {114, "EASY"},
    {115, "NORMAL"},
    {116, "EXPERT"},
    {181, ""},
    {182, "text limit reached"},
    {183, "text may not be empty"},
    {380, "macro too large for the space allowed"},
    {449, "<FC> b <F2>BACK    <FC> d <F2>NEXT"},
    {792, "ERROR"},
    {793, "VORNATICA"},
    {794, "WARNING"},
    {795, "SETTINGS"},
    {796, "FORMAT"},
    {797, "CONFIRM"},
    {798, "COPY"},
    {799, "DELETE"},
    {800, "OK"},
    {801, "RETRY"},
    {802, "CONTINUE"},
    {803, "YES"},
    {804, "NO"},
    {805, "BACK"},
    {806, "CANCEL"},
    {807, "LOADING"},
    {1035, "Internet Connection Attempt failed for unknown reason."},
    {1036,
     "Data format error found on memory card (8MB) (for DoriZovevud\xAE"
     "2).  Unable to connect to Internet."},
    {1037,
     "Failed to read network configuration file from memory card (8MB) (for DoriZovevud\xAE"
     "2).  Unable to connect to Internet."},
    {1038,
     "The Internet configuration file stored on this memory card (8MB) (for DoriZovevud\xAE"
     "2) was created for a different DoriZovevud\xAE"
     "2 console.  You can not connect to the internet with the data on this memory card.  Use a different memory "
     "card, or exit the Net Demo and run the ISP Setup on the Network Setup Disc."},
    {1039, "Connection attempt timed out.  Unable to connect to Internet."},
    {1040,
     "You previously attempted to connect to the internet with a different device.  You must reset your "
     "DoriZovevud\xAE"
     "2 console if you wish to connect to the internet with this new device."},
    {1041, "There was a hardware error.  Unable to connect to Internet."},
    {1042, "The necessary network device is not present.  Unable to connect to Internet."},
};

// The variable exists only so that its initialiser makes the call; nothing reads it. The list
// keeps a span and not a copy, which works because the array lives as long as the program.
[[maybe_unused]] const bool kAdded = MetRegisterTexts(kFrameworkTexts);

}  // namespace
