#pragma once

// The chart library's header uses Qt's lower-case keywords, which this project switches off
// (QT_NO_KEYWORDS): they are lent to it for the include only.
#ifndef signals
#define ELVOR_LENT_SIGNALS
#define signals Q_SIGNALS
#endif
#ifndef slots
#define ELVOR_LENT_SLOTS
#define slots Q_SLOTS
#endif
#ifndef emit
#define ELVOR_LENT_EMIT
#define emit Q_EMIT
#endif
#ifndef foreach
#define ELVOR_LENT_FOREACH
#define foreach Q_FOREACH
#endif

#include <qcustomplot.h>

#ifdef ELVOR_LENT_SIGNALS
#undef signals
#undef ELVOR_LENT_SIGNALS
#endif
#ifdef ELVOR_LENT_SLOTS
#undef slots
#undef ELVOR_LENT_SLOTS
#endif
#ifdef ELVOR_LENT_EMIT
#undef emit
#undef ELVOR_LENT_EMIT
#endif
#ifdef ELVOR_LENT_FOREACH
#undef foreach
#undef ELVOR_LENT_FOREACH
#endif
