#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "persistence/ObjectMapper.h"
#include "records/RecordClasses.h"
#include "records/SketraEnums.h"
#include "records/TSketraConfigList.h"

namespace {

// A sheet list shaped like a large project's: Chinese titles and creator names, download URLs, every
// colour, upload and update times spread over a couple of years.
std::unique_ptr<TSketraConfigList> MakeSheetList(int count) {
  static const QStringList kSubjects = {QStringLiteral("三年级数学第%1课"), QStringLiteral("物理实验报告 %1"),
                                        QStringLiteral("英语阅读笔记（%1）"), QStringLiteral("会议纪要-%1"),
                                        QStringLiteral("Sketch %1 草图")};
  static const QStringList kCreators = {QStringLiteral("王小明"), QStringLiteral("李华"),
                                        QStringLiteral("张伟"), QStringLiteral("Chen Jing"),
                                        QStringLiteral("欧阳娜娜")};
  auto list = std::make_unique<TSketraConfigList>();
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<TSketraConfigItem>();
    const qint32 uploaded = 1640995200 + i * 3187;
    item->SetPaperID(100000 + i);
    item->SetPaperName(kSubjects[i % kSubjects.size()].arg(i));
    item->SetCreatorName(kCreators[i % kCreators.size()]);
    item->SetCreatorOstrelID(5000 + i % 97);
    item->SetUploadTime(uploaded);
    item->SetUpdateTime(uploaded + (i % 13) * 86400);
    item->SetDownURL(QStringLiteral("https://files.sketra.example/sheets/%1/%2.skt?v=%3")
                         .arg(2022 + i % 3)
                         .arg(100000 + i)
                         .arg(i % 7));
    item->SetColor(PenColorToColorText(static_cast<T2DPenColor>(i % TEnumTraits<T2DPenColor>::Count)));
    item->SetColorStatus(i % 2 == 0 ? CS_True : CS_Flase);
    list->Add(std::move(item));
  }
  return list;
}

void BM_WriteSheetList(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::unique_ptr<TSketraConfigList> list = MakeSheetList(count);
  const qint64 bytes = ObjectToJson(list.get()).toUtf8().size();
  for (auto _ : state) {
    QString text = ObjectToJson(list.get());
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_ReadSheetList(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const QString text = ObjectToJson(MakeSheetList(count).get());
  const qint64 bytes = text.toUtf8().size();
  const QString className = TSketraConfigList::StaticClassName();
  for (auto _ : state) {
    // A fresh list each time, as loading a project does; freeing it is part of the cost.
    std::unique_ptr<TBaseObject> list;
    if (!JsonToObject(className, text, list)) {
      state.SkipWithError("the reader refused the written list");
      break;
    }
    benchmark::DoNotOptimize(list.get());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_WriteSheetList)->Arg(1)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSheetList)->Arg(1)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  RegisterRecordClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
