#pragma once
// Driving a recorded vector job through an output device: the layout on
// the medium (strips across the width and along the length, laid end to
// end along the roll with separator lines, lines of equal pen together,
// coincident lines dropped, fragments with paper feed between them), smooth
// lines as chords for a device that cannot draw them, the
// order of the device's operations, and the target the device writes to: a
// file in its folder (written beside and renamed), its serial port or its
// printer's queue. Nothing is written anywhere the user did not choose for
// the device.

#include <QString>
#include <memory>
#include <vector>

class CICDevice;
class CICFlow;
class CICFlowObject;
class QIODevice;

namespace kv::output {

// A copy of one item appended to the target job (its pen and width kept).
void AppendItemCopy(CICFlow& target, const CICFlowObject& item);

// The job laid out for the device's medium, in output order: one job per
// fragment (one in all without fragmentation). The job itself may be
// changed (items dropped or reordered).
std::vector<std::unique_ptr<CICFlow>> LayOutJob(CICDevice& device, CICFlow& job);

// Writes the job to the open file through the device: the head file, the
// header and the fragment check, then per fragment the items (once per pen
// of the pen filter) and the page end, then the end of output and the tail
// file. The device's messages (an unreadable head file, a short write) are
// thrown as CICException; what was written up to then is the caller's to
// drop.
void WriteJob(CICDevice& device, CICFlow& job, QIODevice& file);

// The file name of a job in the device's folder: the job's name made a
// plain name (else the device's name), with the device's extension.
QString OutputFileName(const CICDevice& device, const CICFlow& job);

// Sends the job to the device's target and returns where it went (a file
// path, a port node or a printer name). Throws CICException with the
// device's message when the target is not chosen, cannot be opened or a
// write fails; a file is then left as it was before.
QString SendJob(CICDevice& device, CICFlow& job);

} // namespace kv::output
