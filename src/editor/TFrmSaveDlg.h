#pragma once

#include <QDialog>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// The small busy window of the save command: a spinning picture and "n / m" while a worker thread
// saves the sheets one by one. It is modal, so nothing in the editor can be edited meanwhile, and it
// cannot be closed until the worker has reported; it waits for the worker before it goes.
class TFrmSaveDlg : public QDialog {
 public:
  enum class TSaveResult {
    Saved,
    Failed,   // stops the save: the sheets after it are not tried
    Skipped,  // this sheet can never be saved (it is gone from the cloud); the others still are
  };
  // Saves one sheet by its position among ACount; runs on the worker thread, touches no widget.
  using TSaveOne = std::function<TSaveResult(int AIndex)>;

  TFrmSaveDlg(QWidget* AOwner, int ACount, TSaveOne ASaveOne);
  ~TFrmSaveDlg() override;

  // Shows the window modally until every sheet is saved or the first one failed.
  int exec() override;
  // -1 when every sheet was saved, else the position of the sheet that failed (those after it were
  // not tried).
  int FailedIndex() const { return FFailedIndex; }
  // Positions of the sheets that were skipped, in order.
  const std::vector<int>& SkippedIndexes() const { return FSkipped; }
  bool IsSaving() const { return FIsSaving; }
  bool CanClose() const { return FCanClose; }
  // Sheets finished so far, and all of them: the "n / m" the window shows.
  int DoneCount() const { return FDone; }
  int TotalCount() const { return FCount; }

  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void StartWorker();
  void Run();
  // Both run on the UI thread, queued there by the worker.
  void DoProgress(int ADone);
  void DoFinished(int AFailedIndex, std::vector<int> ASkipped);

  TSaveOne FSaveOne;
  int FCount = 0;
  int FDone = 0;
  int FFailedIndex = -1;
  std::vector<int> FSkipped;
  bool FIsSaving = false;
  bool FCanClose = false;
  int FFrame = 0;
  QTimer FAnimation;
  std::thread FWorker;
};
