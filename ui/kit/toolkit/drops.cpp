/*
 * Gathers the paths of a drag's local-file URLs, skipping other URLs; null data or data without
 * URLs gives an empty vector.
 */
#include "ui/kit/toolkit/drops.h"

#include <QMimeData>
#include <QUrl>

namespace vantorel::kit {

std::vector<std::filesystem::path> dropped_paths(const QMimeData* data) {
    std::vector<std::filesystem::path> out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) out.emplace_back(url.toLocalFile().toStdString());
    return out;
}

}  // namespace vantorel::kit
