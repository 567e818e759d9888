/*
 * Supplies the memory card texts as one constant array that registers itself before the table is
 * filled. Many entries are printf formats or sentence pieces, so the code that shows them depends
 * on the number, type and order of their placeholders as well as on the id. A change to the
 * wording must therefore leave the placeholders as they are, or the callers must change with it.
 */
#include "vorn/menu/framework/texts/MetTextTable.h"

// The texts of the memory card: slots, status, progress and failures, campaigns, avatars and remixes.
// Windows-1252: "\256" is the registered sign and "\231" the trademark sign.

namespace {

// Slots are mostly passed as strings for %s, and sizes and counts as integers. Where there are
// several values the order matters: 714 takes the slot and then a size twice, 727 the missing item
// and then the slot, 752 the limit and then the slot, and 770 the source slot before the target
// slot. For 708 a value of 2 gives "slots (1-2)". Some entries are halves of a sentence with the
// slot put between them, such as 735 with 736 and 747 with 748; 747 ends in a space and 735 does
// not. An octal escape ends after three digits, so "\2562" needs no cut.
constexpr MetTextEntry kTexts[] = {
    {700, "SELECT"},
    {701, "no memory cards are available"},
    {702, "select MEMORY CARD slot number"},
    {703, "%i kb available"},
    {704, "MEMORY"},
    {705, "CARD slot"},
    {706,
     "Checking for memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot 1. Do not remove your memory card."},
    {707, "Checking memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s. Do not remove your memory card."},
    {708,
     "Checking for memory cards (8MB) (for DoriZovevud\2562) in MEMORY CARD slots (1-%d). Do not remove your memory "
     "cards."},
    {709,
     "No memory card (8MB) (for DoriZovevud\2562) detected in MEMORY CARD slot 1.  Vornatica\231 requires a memory "
     "card (8MB) (for DoriZovevud\2562) with at least 256 kb free to save game progress, remixes, and configuration "
     "information.  You may proceed but will lose all information when system is powered down or reset."},
    {710, "No memory cards (8MB) (for DoriZovevud\2562) detected in MEMORY CARD slots 1 or 2."},
    {711,
     "Loading data from memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s. Do not remove memory card."},
    {712, "Vornatica\231 auto-saves your game progress after the completion of each game."},
    {713,
     "Insufficient space on memory card (8MB) (for DoriZovevud\2562) detected in MEMORY CARD slot %s. Warning: "
     "Vornatica\231 requires a memory card (8MB) (for DoriZovevud\2562) with at least 256 kb free to save game "
     "progress and configuration information. You may proceed but will lose all information when system is powered "
     "down or reset."},
    {714,
     "There is insufficient space on the memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s.  An "
     "additional %d kb must be available to save game progress and configuration information.  If you proceed without "
     "making %d kb space available, you may not be able to save your progress and configuration information."},
    {715,
     "Vornatica\231 requires a formatted memory card (8MB) (for DoriZovevud\2562) with at least 256 kb free to save "
     "game progress, remixes, and configuration information.  You may proceed but will lose all information when "
     "system is powered down or reset.  Do you want to proceed?"},
    {716,
     "No memory card (8MB) (for DoriZovevud\2562) detected in MEMORY CARD slot %s.  You may delete files from the "
     "memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s but will not be able to save game progress when "
     "you return to the campaign."},
    {717,
     "The memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s is not formatted. Do you want to format?"},
    {718,
     "The memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s is being formatted. Do not remove your "
     "card."},
    {719, "The memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s has been formatted."},
    {720,
     "The memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s was not formatted because it was already "
     "formatted."},
    {721, "Formatting failed."},
    {722, "Save failed."},
    {723, "Copy failed."},
    {724, "Loading failed."},
    {725, "Delete failed."},
    {726, "Delete failed.  No memory card (8MB) (for DoriZovevud\2562) was detected in MEMORY CARD slot %s."},
    {727, "Delete failed.  %s not found on the memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s."},
    {728,
     "Saving data to memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s. Do not remove your memory card."},
    {729,
     "Save failed.  No memory card (8MB) (for DoriZovevud\2562) was detected in MEMORY CARD slot %s. Vornatica\231 "
     "requires a memory card (8MB) (for DoriZovevud\2562) with at least 256 kb free to save game progress, remixes, "
     "and configuration information.  You may proceed but will lose all information when system is powered down or "
     "reset."},
    {730,
     "Save failed.  Insufficient space on memory card (8MB) (for DoriZovevud\2562) was detected in MEMORY CARD slot "
     "%s. Vornatica\231 requires a memory card (8MB) (for DoriZovevud\2562) with at least 256 kb free to save game "
     "progress, remixes, and configuration information.  You may proceed but will lose all information when system is "
     "powered down or reset."},
    {731,
     "Save failed.  The memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s is not formatted.  Do you want "
     "to format?"},
    {732, "Save failed."},
    {733,
     "Vornatica\231 requires a memory card (8MB) (for DoriZovevud\2562) with at least 256 kb free to save game "
     "progress and configuration information. You may proceed but will lose all information when system is powered "
     "down or reset."},
    {734, "Are you sure you want to delete your Vorn campaign?"},
    {735, "Deleting your Vorn campaign from memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot"},
    {736, ". Do not remove your memory card."},
    {737, "Do you want to copy this Vorn to the memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s?"},
    {738,
     "There is a Vorn with this name already saved on the memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot "
     "%s. Do you want to replace it?"},
    {739,
     "There is a Vorn with this name already saved on the memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot "
     "%s. You must rename your Vorn."},
    {740, "You must name your Vorn."},
    {741, "Are you sure you want to discard your Remix?"},
    {742, "Are you sure you want to discard your changes?"},
    {743, "Are you sure you want to delete this Remix?"},
    {744,
     "Are you sure you want to copy this Remix to the memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot "
     "%s?"},
    {745, "There are no Remixes on the memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s."},
    {746, "There are no Vorn campaigns on the memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s."},
    {747, "Deleting your Remix from memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot "},
    {748, ".  Do not remove your memory card."},
    {749,
     "Saving your Remix to memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s. Do not remove your memory "
     "card."},
    {750, "Your Remix has been saved."},
    {751, "Are you sure you want to overwrite your saved Remix: "},
    {752,
     "Save Failed.  No more than %d remixes can be saved on this memory card (8MB) (for DoriZovevud\2562) in MEMORY "
     "CARD slot %s."},
    {753,
     "Loading Remix from memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s.  Do not remove your memory "
     "card."},
    {754,
     "Loading Custom Song from memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s.  Do not remove your "
     "memory card."},
    {755, "REMIXES"},
    {756, "VORNS"},
    {757, "VORN DATA"},
    {758, "REMIX DATA"},
    {759, "Born:"},
    {760, "Loading Remix List from Disc.  Do not remove Disc."},
    {761, "Loading Remix from Disc.  Do not remove Disc."},
    {762, "Loading Custom Song from Disc.  Do not remove Disc."},
    {763, "Loading failed.  The Remix data is damaged."},
    {764, "Could not load data from memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s."},
    {765, "Load failed.  No memory card (8MB) (for DoriZovevud\2562) detected in MEMORY CARD slot %s."},
    {766, "Enter a title to save your Remix in MEMORY CARD slot "},
    {767,
     "There is insufficient space to save Remix data.  Vornatica\231 requires a memory card (8MB) (for "
     "DoriZovevud\2562) with at least 256 kb free to save remix data. You may proceed but will lose remix information "
     "when system is powered down or reset."},
    {768, "Copying your Vorn. Do not remove your memory card."},
    {769, "Copying your Remix. Do not remove your memory card."},
    {770,
     "Copying data from memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s to memory card (8MB) (for "
     "DoriZovevud\2562) in MEMORY CARD slot %s.  Do not remove memory cards."},
    {771, "Copy failed.  No memory card (8MB) (for DoriZovevud\2562) was detected in MEMORY CARD slot %s. "},
    {772,
     "Copy failed.  Insufficient space on memory card (8MB) (for DoriZovevud\2562) was detected in MEMORY CARD slot "
     "%s.  %d kb free space needed to save this data."},
    {773,
     "Copy failed.  The memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD slot %s is not formatted.  Do you want "
     "to format?"},
    {774, "Copy failed."},
    {775, "SAVING"},
    {776, "COPYING"},
    {777, "MEMORY CARD: SELECT"},
    {778, "MEMORY CARD SLOT %s"},
    {779, "<FC> a <F1> - delete a remix, <FC> c <F1> - copy a remix"},
    {780, "MEMORY CARD SLOT %s: LOAD REMIX"},
    {781, "MEMORY CARD SLOT %s: LOAD CUSTOM"},
    {782, "FACTORY: LOAD CUSTOM"},
    {783, "FACTORY: LOAD REMIX"},
    {784, "<FC> c <F1> refresh memory card"},
    {785, "delete or copy your remixes"},
    {786, "delete or copy your Vorns"},
    {787, "<FC> a <F1> - delete a Vorn, <FC> c <F1> - copy a Vorn"},
    {788, "<FC> d <F2>LOAD    <FC> b <F2>BACK"},
    {789, "<FC> d <F2>DELETE    <FC> b <F2>BACK"},
    {790, "<FC> d <F2>LOAD    <FC> b <F2>BACK"},
    {791, "<FC> d <F2>COPY    <FC> b <F2>BACK"},
};

// Runs during static initialisation and hands over a span of the array above, so a new entry needs
// no further step to reach the table. The ids here run from 700 to 791 without a gap, and the
// framework's list goes on at 792, so a further text needs a number outside both ranges: a
// duplicate would replace one of the two texts without a warning.
[[maybe_unused]] const bool kAdded = MetRegisterTexts(kTexts);

}  // namespace
