#pragma once

class PageCatalog;

// Puts the Clean landing page in the catalogue, with the Clean page's
// exclusion action: installed before the first page shows and again by the
// page's factory, so an exclusion added anywhere (the Settings page's "Add
// exclusion" too) narrows the selection of a scan's report.
void registerCleanPage(PageCatalog& catalog);
