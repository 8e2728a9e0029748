#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// The pages of the main window. The raw value of a page is its title.
enum class Page { overview, clean, apps, analyze, status, ai, optimize, startup, tools, settings, packages };

inline constexpr std::array<Page, 11> allPages{
    Page::overview, Page::clean,   Page::apps,  Page::analyze,  Page::status,   Page::ai,
    Page::optimize, Page::startup, Page::tools, Page::settings, Page::packages,
};

// "Overview", "Clean", "Apps", "Analyze", "Status", "AI Tools", "Optimize",
// "Startup", "Tools", "Settings", "Updates".
QString rawValue(Page page);

// The line under the page's title.
QString subtitle(Page page);

// The case whose raw value equals `raw` exactly (case and blanks count), else none.
template <typename Enum>
std::optional<Enum> fromRaw(const QString& raw);
template <>
std::optional<Page> fromRaw<Page>(const QString& raw);

inline size_t qHash(Page page, size_t seed = 0) { return qHash(rawValue(page), seed); }
