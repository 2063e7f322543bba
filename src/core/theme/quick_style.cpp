#include "core/theme/quick_style.h"

#include <QQuickStyle>

namespace vorela::theme {

void useProjectStyle()
{
    QQuickStyle::setStyle(QString::fromLatin1(kQuickStyle));
}

} // namespace vorela::theme
