#pragma once

// Paths of the compiled-in pictures (resources.qrc), for QImage and QPixmap.
namespace ResourcePaths {

// 18 × 18 stones on silver corners.
inline constexpr char StoneComputer[] = ":/stone_computer.xpm";
inline constexpr char StonePerson[] = ":/stone_person.xpm";
// The program icon, 32 × 32, 16 colours.
inline constexpr char Icon[] = ":/pentix.xpm";
// Animation strips, 8-bit indexed; each strip's bottom-left pixel is its transparent colour.
inline constexpr char AnimHead[] = ":/anim_head.png";    // 192 × 64, 3 frames, white
inline constexpr char AnimMouse[] = ":/anim_mouse.png";  // 126 × 63, 2 frames, yellow
inline constexpr char AnimLoss[] = ":/anim_loss.png";    // 596 × 99, 6 frames, white
inline constexpr char AnimWin[] = ":/anim_win.png";      // 500 × 100, 5 frames, white

// The windows' stored form data, each file beside its unit.
inline constexpr char Form1[] = ":/forms/Nrg1.form";
inline constexpr char Form3[] = ":/forms/Unit3.form";
inline constexpr char AboutBox[] = ":/forms/Unit2.form";
inline constexpr char Form4[] = ":/forms/Unit4.form";
inline constexpr char Form5[] = ":/forms/Unit5.form";

}  // namespace ResourcePaths
