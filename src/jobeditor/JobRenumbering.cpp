// Renumbering the saved sequence by clicking the bolts' markers in tightening order.
#include "jobeditor/JobModel.h"

#include "sequence/ClickRenumbering.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

void JobModel::StartRenumbering()
{
    if (m_renumbering || !m_frame)
        return;
    m_renumbering = std::make_unique<ClickRenumbering>(m_frame->left());
    m_viewBeforeRenumbering = m_stageView;
    m_stageView = Stage::FinalTorque;
    RedrawMarkers();
    emit renumberingChanged();
}

bool JobModel::RenumberClick(int bolt)
{
    if (!m_renumbering || !m_renumbering->click(bolt))
        return false;
    if (m_renumbering->complete()) {
        FinishRenumbering();
        return true;
    }
    RedrawMarkers();
    emit renumberingChanged();
    return true;
}

bool JobModel::RenumberBack()
{
    if (!m_renumbering || !m_renumbering->back())
        return false;
    RedrawMarkers();
    emit renumberingChanged();
    return true;
}

void JobModel::CancelRenumbering()
{
    if (!m_renumbering)
        return;
    m_renumbering->cancel();
    m_renumbering.reset();
    m_stageView = m_viewBeforeRenumbering;
    RedrawMarkers();
    emit renumberingChanged();
}

void JobModel::FinishRenumbering()
{
    if (!m_renumbering)
        return;
    m_renumbering.reset();
    RedrawMarkers();
    emit renumberingChanged();
}
