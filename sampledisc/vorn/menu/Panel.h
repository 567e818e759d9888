#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sampledisc/vorn/scene/Scene.h"
#include "vorn/render/core/Button.h"

namespace sampledisc {

class VornFiles;
class RgbaCanvas;

/// vorn's menu panels: one render file per panel, "<folder>/gen/<panel>.rnd.gz", holding the view "<panel>.view", an
/// optional enter animation "<prefix>_EE.anim" and the texts, buttons and meshes that the screen finds by name.
///
/// Everything is placed in menu units: the 640 x 480 of the 4:3 screen (which the 448 lines of the frame show
/// whole), (0, 0) in its middle, x to the right and y up. Sizes are in the same units. Fonts and button materials are
/// those of the global menu packs, found by name when the panel is loaded; a panel makes no font of its own.
namespace menu {

inline constexpr float kScreenWidth = 640;
inline constexpr float kScreenHeight = 480;

/// The menus' column of buttons: its middle, under the centred logo and title bar and clear of the left-hand panel,
/// and the size and spacing of its buttons.
inline constexpr float kColumnX = 0;
inline constexpr float kButtonWidth = 240;
inline constexpr float kButtonHeight = 30;
inline constexpr float kRowStep = 40;

/// The menus' palette: a dark ground, bright accents.
enum class Tone {
  Ground,  ///< the deep navy behind everything
  Panel,   ///< a panel's face, a little lighter than the ground
  Frame,   ///< the thin bright edge of a panel
  Shade,   ///< black at half strength, to dim what lies behind
  Blue,
  Pink,
  Yellow,
  Green,
  Orange,
  White,
  Dim,    ///< grey for what cannot be chosen
  Light,  ///< a pale grey for small print that is read, brighter than what cannot be chosen
  Faded,  ///< a table row that cannot be chosen: greyer than the rows that can, and read on the pink highlight bar
};

/// The text styles; each is one of the global fonts.
enum class Type {
  Plain,       ///< "font1_plain_3": white body text
  Blue,        ///< "font1_blue_1": blue labels
  Pink,        ///< "font1_pink_3": pink highlights
  Title,       ///< "font2_blue_1": bold blue titles
  Small,       ///< "font1_small.font": small grey print
  Controller,  ///< "big_controller.font": a-h are square, triangle, circle, cross, L1, L2, R1, R2
  Grey,        ///< "font1_grey.font": what is disabled
  ListPink,    ///< "font1_pink_2": an entry of a list that can be chosen
  ListGrey,    ///< "font1_pinkgrey_2": an entry of a list that cannot
  Chat,        ///< "font1_chat.font": small print in the colour that the screen gives each text
  Tinted,      ///< "font1_tinted.font": body text in the colour that the screen gives each text
  Key,         ///< "font1_key.font": a button named in words, in the colour of the controller's symbols
  Cell,        ///< "font1_cell.font": a row of a table, blue and smaller than the heads above it
  CellGrey,    ///< "font1_cell_grey.font": a row of a table that cannot be chosen
};

/// The line height of a style's font, in menu units.
float LineHeight(Type type);
/// The text fonts' space after each character, as a share of the line height.
inline constexpr float kLetterSpacing = 1.0f / 14;
/// The font object name of a style.
const char* FontName(Type type);

/// Alignment of a text about its position.
enum Align : int {
  kLeft = 0x01,
  kCenter = 0x02,
  kRight = 0x04,
  kTop = 0x10,
  kMiddle = 0x20,
  kBottom = 0x40,
};

/// Where the enter animation brings the panel from.
enum class Enter { None, FromBelow, FromAbove, FromLeft, FromRight, Drop };

/// A rectangle: its middle and its size.
struct Box {
  std::string name;    ///< the mesh's name; empty gives "<panel>.boxN.mesh"
  float x = 0, y = 0;  ///< middle
  float w = 0, h = 0;
  Tone tone = Tone::Panel;
  float alpha = 1;
  std::string parent;   ///< a view of the panel; empty for the panel's own view
  bool framed = false;  ///< a bright edge of two pixels around it
};

struct Text {
  std::string name;  ///< as the screen finds it, such as "fst_title.txt"
  std::string text;  ///< Windows-1252 bytes
  float x = 0, y = 0;
  Type type = Type::Plain;
  int align = kLeft | kMiddle;
  float wrap = 0;  ///< wrap width; 0 for none
  std::string parent;
};

/// A button: its own mesh "<name>.mesh" and text "<name>.txt", with the four state materials and fonts.
struct Button {
  std::string name;  ///< such as "key_a.but"
  std::string label;
  float x = 0, y = 0;
  float w = 160, h = 28;
  std::string parent;
  int align = kCenter | kMiddle;  ///< of the label within the button
  std::string textName;           ///< the label's name; empty gives "<name>.txt"
  /// By state: plain, highlighted, pressed, disabled; the label starts in the plain one.
  std::array<Type, Rnd::Button::kNumStates> fonts = {Type::Blue, Type::Plain, Type::Plain, Type::Grey};
  /// Neither mesh nor label: a button that only lends its state fonts and materials, and draws nothing.
  bool fontsOnly = false;
};

/// A mesh that shows a picture: a quad whose material "<name>.mat" has two stages, the second for a picture that
/// the screen sets at run time.
struct Picture {
  std::string name;  ///< the mesh, such as "cpic_001"
  float x = 0, y = 0;
  float w = 64, h = 64;
  Tone tone = Tone::White;
  std::string parent;
  std::string material;   ///< the material's own name; empty gives "<name>.mat"
  bool oneStage = false;  ///< the picture goes into the first and only stage
  /// The picture is laid over the tone by its alpha, so that what it leaves transparent shows the tone; otherwise it
  /// multiplies the tone.
  bool overTone = false;
  /// Laid over the tone likewise, where the tone is a lit stage: light falling from above onto a floor, with a pool
  /// of light where a character stands.
  bool lit = false;
};

/// A view inside the panel: a variant or a part that the screen shows and hides.
struct View {
  std::string name;  ///< such as "dlg_2but.view"
  std::string parent;
  bool hidden = false;
};

/// One panel, as its screen's owner describes it in a table.
struct Panel {
  std::string folder;  ///< as the screen passes it, such as "metagame/Shared"
  std::string panel;   ///< file "<panel>.rnd", view "<panel>.view"
  std::string prefix;  ///< "<prefix>_EE.anim"; empty for no enter animation
  Enter enter = Enter::FromBelow;
  std::vector<View> views;
  std::vector<Box> boxes;
  std::vector<Picture> pictures;
  std::vector<Text> texts;
  std::vector<Button> buttons;
  /// The view's own name when it is not "<panel>.view".
  std::string viewName;
};

/// Writes one panel as its file.
void AddPanel(VornFiles& files, const Panel& panel);

/// A part of a panel that the menus' shared pack holds, as an empty object of its class and name, and that the
/// panel's file fills in as it loads: it is then no drawable of the panel's own file, which the menus hide as a whole
/// when the file has loaded, and which a screen may hide as a whole again as it enters.
struct PackedPart {
  std::string className;
  std::string name;
};
/// The parts that the panels written so far keep in the shared pack, each once, in the order they were asked for.
std::vector<PackedPart>& PackedParts();

/// For panels that a table does not describe well: the same pieces, made one at a time, then `AddTo`. One writer
/// exists at a time (render object names are global).
/// The canvas as a 32-bit image whose pixels live in `storage`.
ImageDesc CanvasImage(const RgbaCanvas& canvas, std::vector<uint8_t>& storage);

class PanelWriter {
 public:
  /// Makes the panel's view "<panel>.view" (or `viewName`) and, with a prefix, its enter animation. The table's
  /// elements are not added: see `AddAll`.
  explicit PanelWriter(const Panel& panel);
  PanelWriter(const PanelWriter&) = delete;
  PanelWriter& operator=(const PanelWriter&) = delete;
  ~PanelWriter();

  Scene& GetScene() { return mScene; }
  Rnd::View* Root() const { return mRoot; }
  /// A view of the panel by name; the root for an empty name.
  Rnd::View* Find(const std::string& name) const;

  Rnd::View* AddView(const View& view);
  Rnd::Mesh* AddBox(const Box& box);
  Rnd::Mesh* AddPicture(const Picture& picture);
  Rnd::Text* AddText(const Text& text);
  Rnd::Button* AddButton(const Button& button);
  /// Everything of the table, in the order views, boxes, pictures, texts, buttons.
  void AddAll(const Panel& panel);

  /// A material of this panel in one of the palette's colours.
  Rnd::Mat* ToneMaterial(Tone tone, float alpha = 1);
  /// An object of another file, which this panel refers to by name; it is not written into this file.
  template <class T>
  T* External(const std::string& name) {
    if (auto* known = Rnd::Manager::Find<T>(name.c_str())) return known;
    T* object = Rnd::CreateInternal<T>(name.c_str()).release();
    mExternals.push_back(object);
    return object;
  }
  Rnd::Font* Font(Type type) { return External<Rnd::Font>(FontName(type)); }

  /// Keeps every drawable below `root` in the shared pack (`PackedParts`), but for the texts that `texts` does not
  /// name: the parts of a screen that shows its view alone, or hides its file whole, and does not show them itself.
  void KeepPartsInPack(Rnd::View* root, const std::vector<std::string>& texts = {});

  /// Writes the file.
  void AddTo(VornFiles& files) const { mScene.AddTo(files); }

  /// "<prefix>_EE.anim", a view whose keys bring `target` in from `enter`; the panel's own is made already.
  void AddEnterAnim(const std::string& prefix, Rnd::View* target, Enter enter);
  /// Keys in "<prefix>_EE.anim" that hold `target` where it stands now, from the first frame of the enter to its last.
  void HoldInEnterAnim(const std::string& prefix, Rnd::View* target);

  Scene mScene;
  std::string mPanel;
  Rnd::View* mRoot = nullptr;
  int mBoxes = 0;
  std::vector<Rnd::Object*> mExternals;

 private:
  /// The stage of lit pictures, in grey for their tones to colour: "<panel>_stage.tex", made once.
  Rnd::Tex* StageTexture();
  Rnd::Tex* mStage = nullptr;
};

/// A palette colour.
Vector4 Colour(Tone tone, float alpha = 1);

}  // namespace menu

/// The panels of the framework's own screens: the publisher logo, the logo panel and the title bar.
void AddFrameworkPanels(VornFiles& files);
/// Every menu file of the disc: the panels, and the global menu packs, "MetaGame/metagame.rnd" with the menu scene,
/// the fader, the shared materials and the panels' parts kept there, "metagame/fonts/fonts.rnd" with the fonts,
/// "metagame/shared/shared_tex.rnd" with the shared textures, and "MetaGame/Arena/meta_arena.rnd" with the menus'
/// backdrop.
void AddMenus(VornFiles& files);

}  // namespace sampledisc
