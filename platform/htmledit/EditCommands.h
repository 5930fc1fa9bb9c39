#pragma once
// The command numbers of the HTML editing control the programs were written against: editing
// commands (5000-5052) and document commands (below 5000), and the status values they report.
// HtmlEditor answers and executes them on our own editing surface.

namespace EditCmd {
// Editing commands.
enum : int {
    Bold = 5000,
    Copy = 5002,
    Cut = 5003,
    Delete = 5004,
    DeleteCells = 5005,
    FindText = 5008,
    Font = 5009,
    GetBackColor = 5010,
    GetBlockFmt = 5011,
    GetBlockFmtNames = 5012,
    GetFontName = 5013,
    GetFontSize = 5014,
    GetForeColor = 5015,
    Hyperlink = 5016,
    Image = 5017,
    Indent = 5018,
    Italic = 5023,
    JustifyCenter = 5024,
    JustifyLeft = 5025,
    JustifyRight = 5026,
    MergeCells = 5029,
    OrderList = 5030,
    Outdent = 5031,
    Paste = 5032,
    Redo = 5033,
    RemoveFormat = 5034,
    SelectAll = 5035,
    SetBackColor = 5042,
    SetBlockFmt = 5043,
    SetFontName = 5044,
    SetFontSize = 5045,
    SetForeColor = 5046,
    SplitCell = 5047,
    Underline = 5048,
    Undo = 5049,
    Unlink = 5050,
    UnorderList = 5051,
};

// Document commands.
enum : int {
    JustifyFullDoc = 50,
    JustifyCenterDoc = 57,
    JustifyLeftDoc = 59,
    JustifyRightDoc = 60,
    JustifyNoneDoc = 94,
    PageSetup = 2004,
    BaselineFont1 = 2141,  // smallest text size
    BaselineFont2 = 2142,
    BaselineFont3 = 2143,
    BaselineFont4 = 2144,
    BaselineFont5 = 2145,  // largest
    HorizontalLine = 2150,
    NonBreak = 2155,
};

// Status values.
enum : int {
    NotSupported = 0,
    Disabled = 1,
    Enabled = 3,
    Latched = 7,
    Ninched = 11,  // enabled, the selection is mixed
};
}  // namespace EditCmd
