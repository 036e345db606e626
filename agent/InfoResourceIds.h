// Resource ids of the information, about and help dialogs and their texts. The
// application's own resources keep clear of these numbers.
#pragma once

// Dialogs.
#define IDD_ABOUTBOX 100
#define IDD_HELP 140
#define IDD_INFO 149

// Controls.
#define IDC_INFO_TEXT1 1011
#define IDC_INFO_TEXT2 1020
#define IDC_INFO_BUTTON1 1025
#define IDC_INFO_BUTTON2 1026
#define IDC_INFO_TREE 1027

// Icons: the about icon; the information tree's 22 images are icons 150 to 171.
#define IDI_ABOUT 136
#define IDI_TREE_FIRST 150
#define IDI_TREE_LAST 171

// Texts.
#define IDS_ABOUT_TITLE 101
#define IDS_CLOSE 102
#define IDS_NOT_CONNECTED 108
#define IDS_ABOUT_VERSION 147
#define IDS_INFO_NOT_AVAILABLE 151
#define IDS_INFO_BLANK 152
#define IDS_HELP_TEXT 154
#define IDS_NOT_AVAILABLE 160
#define IDS_PRINTER_NAME 161
#define IDS_PORT_NAME 162
#define IDS_DRIVER_NAME 163
#define IDS_SHARED 164
#define IDS_DEVICE 165
#define IDS_VENDOR_ID 166
#define IDS_PRODUCT_ID 167
#define IDS_SERIAL_NUMBER 168
#define IDS_FIRMWARE 169
#define IDS_BOOT_LOADER 170
#define IDS_PHOTO_COUNTER 171
#define IDS_HEAD_RESISTOR 172
#define IDS_DRIVER 175
#define IDS_PRODUCT_NAME 176
#define IDS_PRODUCT_VERSION 177
#define IDS_EXPORT 178
#define IDS_LOGS 179
#define IDS_YES 180
#define IDS_NO 181
#define IDS_MODEL 182
#define IDS_INFO_FILES 183
#define IDS_ALL_FILES 184
#define IDS_LOG_FILES 185
#define IDS_DEVICE_NOT_CONNECTED 186
#define IDS_INTERNAL_COUNTERS 187
#define IDS_WIFI 188
#define IDS_WIFI_STATE0 189
#define IDS_WIFI_STATE1 190
#define IDS_WIFI_STATE2 191
#define IDS_WIFI_STATE3 192
#define IDS_EXPORT_FAILED 900
