// Resource ids of the program. Shared by the resource script and the code.
#pragma once

#define IDR_MAINFRAME 128       // icon group
#define IDD_WIZARD 102          // the wizard window's template
#define IDD_SELECT_PORT 148     // port selection dialog
#define IDC_PORT_LIST 1009      // its list view
#define IDR_INSTALL_PACKAGE 142 // the installation package, type "INSTALL"

// Skin images, type "PNG"
#define IDB_BACKGROUND 129
#define IDB_PRODUCT 130
#define IDB_LOGO 131
#define IDB_CLOSE_NORMAL 132
#define IDB_CLOSE_HOVER 133
#define IDB_MIN_NORMAL 134
#define IDB_MIN_HOVER 135
#define IDB_MIN_PRESSED 136
#define IDB_CLOSE_PRESSED 137
#define IDB_NEXT_NORMAL 139
#define IDB_NEXT_HOVER 140
#define IDB_NEXT_PRESSED 141
#define IDB_TRACK_LEFT_EMPTY 143
#define IDB_TRACK_RIGHT 144
#define IDB_TRACK_LEFT_FILLED 145
#define IDB_ROCKET 146
#define IDB_PRODUCT_LARGE 147
#define IDB_SECONDARY_NORMAL 149
#define IDB_SECONDARY_HOVER 150
#define IDB_SECONDARY_PRESSED 151
#define IDB_FINISH_NORMAL 152
#define IDB_FINISH_HOVER 153
#define IDB_FINISH_PRESSED 154
