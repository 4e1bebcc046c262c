/*
 * Builds the translated limit message; the error constructor calls it twice, once as a std::string
 * for range_error and once for text().
 */
#include "sequence/StepNumber.h"

#include "base/Translation.h"

QString StepNumber::rangeText()
{
    return _("The step numbers of this sequence have reached their limit (%1): no step can be added "
             "after the last one. Move the last step to a lower number first.")
        .arg(maximum);
}

StepNumberError::StepNumberError()
    : std::range_error(StepNumber::rangeText().toStdString()), m_text(StepNumber::rangeText())
{
}
