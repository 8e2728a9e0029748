#pragma once

class PageCatalog;

// Puts the software section into the window's catalogue: the Apps page, the
// bar over the three software pages, the app review sheet, and the actions
// (made with the window, before its first page shows).
void addSoftwarePages(PageCatalog& catalog);
