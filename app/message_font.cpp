#include "app/message_font.h"

namespace orvane {

UniqueGdiObject CreateMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return UniqueGdiObject();
    }
    return UniqueGdiObject(CreateFontIndirectW(&metrics.lfMessageFont));
}

}  // namespace orvane
