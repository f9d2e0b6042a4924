/* The source formats and the presentation methods, one row each: everything the program says
   about one of them outside its drawing. C and C++ read the rows: the engine makes its
   enumerations and typed tables of them (Types.h, MethodTable.h), the command and resource
   tables their menu items and prompts, and a satellite (C) the command numbers it translates.

   A row is ROW(enumerator, number, keyword, panel line, command, menu label, prompt):
   - enumerator: the engine's name, which is also the control's constant of the value in its
     type library, spelled as hosts have always addressed it;
   - number: the value the control, the setting files and the options files store; rows are in
     the order of their numbers, which never change;
   - keyword: the value as the setting files write it;
   - panel line: the value's whole line on the statistics panel;
   - command: the command that chooses it, the number menus and satellites know it by;
   - menu label: that command's menu text;
   - prompt: its status-bar prompt and tooltip, split by a line feed.
   How a method draws is its plan (PresentationMethods.cpp), found by the same number. */
#ifndef DUOVUE_ENGINE_METHOD_ROWS_H
#define DUOVUE_ENGINE_METHOD_ROWS_H

/* clang-format off */
#define DUOVUE_FORMAT_ROWS(ROW) \
    ROW(Separated, 0, "separated", "Format:   Separate movies", 32782, "Separated", \
        "Separated sources\nSeparated sources") \
    ROW(HorizontallyCombined, 1, "horizontal", "Format:   Horizontally combined", 32783, \
        "Horizontally Combined", "Horizontally combined source\nHorizontally Combined source") \
    ROW(HorizontallyCombinedAndCompressed, 2, "horizontalComp", \
        "Format:   Horizontally combined and compressed", 32784, \
        "Horizontally Combined and Compressed", \
        "Horizontally combined and compressed source\nHorizontally Combined and Compressed source") \
    ROW(VerticallyCombined, 3, "vertical", "Format:   Vertically combined", 32785, \
        "Vertically Combined", "Vertically combined source\nVertically Combined source") \
    ROW(VerticallyCombinedAndCompressed, 4, "verticalComp", \
        "Format:   Vertically combined and compressed", 32786, \
        "Vertically Combined and Compressed", \
        "Vertically combined and compressed source\nVertically Combined and Compressed source")

/* "horizontal" and "vertical" mean other values here than for the format: the element that
   holds the keyword decides. */
#define DUOVUE_STEREO_METHOD_ROWS(ROW) \
    ROW(LeftOnly, 0, "left", "Stereo:   Left only", 32788, "Left Only", \
        "Left only\nLeft Only") \
    ROW(RightOnly, 1, "right", "Stereo:   Right only", 32789, "Right Only", \
        "Right only\nRight Only") \
    ROW(Anagryph, 2, "anagryph", "Stereo:   Anagryph", 32790, "Anagryph", \
        "Anagryph\nAnagryph") \
    ROW(HorizontallySplitted, 3, "horizontal", "Stereo:   Horizontal split", 32794, \
        "Horizontally Splitted", "Horizontally splitted\nHorizontally Splitted") \
    ROW(VerticallySplitted, 4, "vertical", "Stereo:   Vertical split", 32795, \
        "Vertically Splitted", "Vertically splitted\nVertically Splitted") \
    ROW(HorizontallyInterLeaved, 5, "horizontalInterleaved", "Stereo:   Horizontal interleaved", \
        32791, "Horizontally Interleaved", "Horizontally interleaved\nHorizontally Interleaved") \
    ROW(VerticallyInterLeaved, 6, "verticalInterleaved", "Stereo:   Vertical interleaved", \
        32792, "Vertically Interleaved", "Vertically interleaved\nVertically Interleaved") \
    ROW(Sharp3D, 7, "sharp3D", "Stereo:   Sharp3D", 32793, "Sharp3D", "Sharp3D\nSharp3D") \
    ROW(QuadBuffer, 8, "quadBuffer", "Stereo:   Quad-buffer", 32796, "Quad Buffer", \
        "Quad buffer\nQuad Buffer") \
    ROW(Checkerboard, 9, "checkerboard", "Stereo:   Checkerboard", 32845, "Checkerboard", \
        "Checkerboard\nCheckerboard")
/* clang-format on */

/* Pieces of a row, for the lists made of them. */
#define DUOVUE_ROW_COMMAND(name, number, keyword, panel, command, label, prompt) command
#define DUOVUE_ROW_ENUMERATOR(name, number, keyword, panel, command, label, prompt) name = number,
#define DUOVUE_ROW_ONE(name, number, keyword, panel, command, label, prompt) +1

#endif
