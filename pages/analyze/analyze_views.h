#pragma once

class PageCatalog;

// Puts the Analyze and AI Tools pages and the folder-note sheet in the
// window's catalogue.
void addAnalyzeViews(PageCatalog& catalog);
