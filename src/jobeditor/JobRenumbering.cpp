#include "jobeditor/JobRenumbering.h"

#include "jobeditor/JobModel.h"
#include "sequence/ClickRenumbering.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

JobRenumbering::JobRenumbering(JobModel& model, QObject* parent) : QObject(parent), m_model(model) {}

JobRenumbering::~JobRenumbering() = default;

bool JobRenumbering::waiting(int bolt) const
{
    return m_state && !m_state->isPlaced(bolt);
}

void JobRenumbering::Start()
{
    if (m_state)
        return;
    m_state = std::make_unique<ClickRenumbering>(m_model.frame().left());
    m_viewBefore = m_model.stageView();
    m_model.setStageView(Stage::FinalTorque);
    emit changed();
}

bool JobRenumbering::Click(int bolt)
{
    if (!m_state || !m_state->click(bolt))
        return false;
    if (m_state->complete()) {
        Finish();
        return true;
    }
    m_model.RedrawMarkers();
    emit changed();
    return true;
}

bool JobRenumbering::Back()
{
    if (!m_state || !m_state->back())
        return false;
    m_model.RedrawMarkers();
    emit changed();
    return true;
}

void JobRenumbering::Cancel()
{
    if (!m_state)
        return;
    m_state->cancel();
    m_state.reset();
    m_model.setStageView(m_viewBefore);
    emit changed();
}

void JobRenumbering::Finish()
{
    if (!m_state)
        return;
    m_state.reset();
    m_model.RedrawMarkers();
    emit changed();
}
