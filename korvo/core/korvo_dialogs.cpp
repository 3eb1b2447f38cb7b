/*
 * Builds the shared dialogs from two parts: a layout with Korvo's ids and texts, made once at
 * first use, and pointers to the Korvo records the dialog works on. Layout and pointers are
 * matched by position alone, so the two lists have to change together.
 */
#include "korvo/core/korvo_dialogs.h"

#include <cstdint>

const UserInpStrLayout& KorvoUserInpStrLayout() {
    static const UserInpStrLayout layout = [] {
        UserInpStrLayout l;
        l.templateId = 155;
        l.ids = {korvoid::kCopyCaption, korvoid::kCopySize, korvoid::kCopyAddFile};
        l.sizeTexts = {"Current window size",  "Smallest  (400 pt)", "Small  (512 pt)",
                       "Medium  (600 pt)",     "Large  (800 pt)",    "Largest  (1024 pt)"};
        return l;
    }();
    return layout;
}

std::unique_ptr<CUserInpStr> KorvoMakeUserInpStr(wxWindow* parent) {
    // The dialog is handed the addresses of the two option fields, not copies of their values.
    KorvoClipOptions* o = KorvoClipOptionsGet();
    return std::make_unique<CUserInpStr>(parent, KorvoUserInpStrLayout(),
                                         UserInpStrStore{&o->sizePreset, &o->addFileNameAndDate});
}

const ColorSetupLayout& KorvoColorSetupLayout() {
    // Sorv's dialog with six plot pens, no target colour and Korvo's texts.
    static const ColorSetupLayout layout = [] {
        // Whatever is not replaced below stays as in Sorv's layout, so a change there shows up
        // here too.
        ColorSetupLayout l = SorvColorSetupLayout();
        l.singles = {{1127, "Graph background"}, {1143, "Graph border"}, {1129, "Plot pen1"},
                     {1130, "Plot pen2"},        {1131, "Plot pen3"},    {1137, "Plot pen4"},
                     {1138, "Plot pen5"},        {1140, "Plot pen6"},    {1132, "Grid color"},
                     {1136, "SubGrid color"},    {1133, "Cursor color"}, {1134, "Marker color"}};
        l.dottedGridLabel = "Dotted graph grid";
        l.sameColorLabel = "All overlays use same color";
        l.defaultLabel = "Default";
        return l;
    }();
    return layout;
}

// The result holds pointers into c, which must therefore outlive the dialog.
ColorSetupWords KorvoBindColors(KorvoColors& c) {
    ColorSetupWords w;
    auto word = [&c](int i) { return &c.words[static_cast<std::size_t>(i)]; };
    // Two words, six pens and four more make the twelve singles, in the order of
    // KorvoColorSetupLayout. A word moved here alone would put a colour under another swatch's
    // label.
    w.singles = {word(KorvoColors::kGraphBkg), word(KorvoColors::kTick)};
    // Relies on the six pen words lying next to each other from kPlot1 on.
    for (int i = 0; i < 6; ++i) w.singles.push_back(word(KorvoColors::kPlot1 + i));
    for (int i : {KorvoColors::kGrid, KorvoColors::kSubGrid, KorvoColors::kCursor, KorvoColors::kMarker})
        w.singles.push_back(word(i));
    for (int i = 0; i < kKorvoOverlayColors; ++i) w.overlays[static_cast<std::size_t>(i)] = word(KorvoColors::kOverlay1 + i);
    // The flag word is an unsigned word of the record; the dialog writes 0 or 1.
    w.distinctOverlayColors = reinterpret_cast<std::int32_t*>(word(KorvoColors::kMultiColor));
    return w;
}

std::unique_ptr<CColorDlg> KorvoMakeColorDlg(int bwFlag, wxWindow* parent) {
    return std::make_unique<CColorDlg>(parent, KorvoColorSetupLayout(),
                                       KorvoBindColors(bwFlag ? *KorvoColorsBW() : *KorvoColorsNormal()),
                                       KorvoBindColors(bwFlag ? *KorvoColorsDefaultBW() : *KorvoColorsDefaultNormal()),
                                       KorvoGridStyle, KorvoSetGridStyle);
}

std::unique_ptr<COvrClrDlg> KorvoMakeOvrClrDlg(int index, const KorvoColors& scheme, wxWindow* parent) {
    // The colours are copied out of the scheme, so unlike the colour setup this dialog gets no
    // pointer into it.
    std::array<ColorRef, kOverlayColorCount> overlays{};
    for (int i = 0; i < kOverlayColorCount; ++i)
        overlays[static_cast<std::size_t>(i)] = scheme.words[static_cast<std::size_t>(KorvoColors::kOverlay1 + i)];
    return std::make_unique<COvrClrDlg>(index, overlays, parent, "Overlay Colors", korvoid::kOverlayColorList);
}
