<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>Catalog</name>
    <message>
        <source>1行あたりの画像数には1以上の整数を指定してください</source>
        <translation>Enter a whole number of 1 or more for the pictures per row</translation>
    </message>
    <message>
        <source>縮小画像の幅と高さには1以上の整数を指定してください</source>
        <translation>Enter whole numbers of 1 or more for the thumbnail width and height</translation>
    </message>
    <message>
        <source>カタログ画像の幅が大きすぎます</source>
        <translation>The catalog picture would be too wide</translation>
    </message>
    <message>
        <source>カタログ画像が大きすぎます (%1 x %2 pixels)</source>
        <translation>The catalog picture would be too large (%1 x %2 pixels)</translation>
    </message>
    <message>
        <source>カタログ画像を作成できません</source>
        <translation>Cannot create the catalog picture</translation>
    </message>
    <message>
        <source>保存に失敗しました</source>
        <translation>Saving failed</translation>
    </message>
</context>
<context>
    <name>CommandTable</name>
    <message>
        <source>ファイルの選択(&amp;F)</source>
        <translation>Add &amp;Files…</translation>
    </message>
    <message>
        <source>ファイルを選択してリストに加えます</source>
        <translation>Chooses files and adds them to the list</translation>
    </message>
    <message>
        <source>フォルダの選択(&amp;O)</source>
        <translation>Add F&amp;older…</translation>
    </message>
    <message>
        <source>リストから削除(&amp;R)</source>
        <translation>&amp;Remove from List</translation>
    </message>
    <message>
        <source>リストからファイルを削除します</source>
        <translation>Removes the selected files from the list</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>リストにあるファイルをすべて選択します</source>
        <translation>Selects every file in the list</translation>
    </message>
    <message>
        <source>名前の変更(&amp;N)</source>
        <translation>Re&amp;name</translation>
    </message>
    <message>
        <source>ファイル名を変更します</source>
        <translation>Renames the file</translation>
    </message>
    <message>
        <source>ファイルを削除(&amp;D)</source>
        <translation>&amp;Delete File</translation>
    </message>
    <message>
        <source>ファイルを削除します</source>
        <translation>Deletes the selected files</translation>
    </message>
    <message>
        <source>CRC計算(&amp;C)</source>
        <translation>Calculate &amp;CRC</translation>
    </message>
    <message>
        <source>16bitのCRCを表示します</source>
        <translation>Shows the 16-bit CRC of the file</translation>
    </message>
    <message>
        <source>CSVリスト(&amp;C)</source>
        <translation>&amp;CSV List…</translation>
    </message>
    <message>
        <source>CSVファイルからリストをインポートします</source>
        <translation>Imports a list from a CSV file</translation>
    </message>
    <message>
        <source>CRCリスト(&amp;R)</source>
        <translation>C&amp;RC List…</translation>
    </message>
    <message>
        <source>CRCファイルからリストをインポートします</source>
        <translation>Imports a list from a CRC file</translation>
    </message>
    <message>
        <source>CSVファイルを作成します</source>
        <translation>Creates a CSV file of the selected files</translation>
    </message>
    <message>
        <source>CRCファイルを作成します</source>
        <translation>Creates a CRC file of the selected files</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Velmoraを終了します</source>
        <translation>Quits Velmora</translation>
    </message>
    <message>
        <source>ファイル名順(&amp;N)</source>
        <translation>By &amp;Name</translation>
    </message>
    <message>
        <source>ファイル名順に並べ替えます</source>
        <translation>Sorts the list by file name</translation>
    </message>
    <message>
        <source>サイズ順(&amp;S)</source>
        <translation>By &amp;Size</translation>
    </message>
    <message>
        <source>ファイルのサイズ順に並べ替えます</source>
        <translation>Sorts the list by file size</translation>
    </message>
    <message>
        <source>日付順(&amp;D)</source>
        <translation>By &amp;Date</translation>
    </message>
    <message>
        <source>ファイルの日付順に表示します</source>
        <translation>Sorts the list by date</translation>
    </message>
    <message>
        <source>フォルダ順(&amp;F)</source>
        <translation>By &amp;Folder</translation>
    </message>
    <message>
        <source>ファイルのフォルダ順に表示します</source>
        <translation>Sorts the list by folder</translation>
    </message>
    <message>
        <source>ツールバー(&amp;T)</source>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>ツールバーのカスタマイズ(&amp;C)</source>
        <translation>&amp;Customize Toolbar…</translation>
    </message>
    <message>
        <source>ツールバーに表示するボタンを選択できます</source>
        <translation>Chooses the buttons shown on the toolbar</translation>
    </message>
    <message>
        <source>ファイル名の一括処理(&amp;T)</source>
        <translation>&amp;Tidy File Names</translation>
    </message>
    <message>
        <source>ファイル名に一括処理を施します</source>
        <translation>Tidies the names of the selected files in one go</translation>
    </message>
    <message>
        <source>ファイル名による自動分類(&amp;S)</source>
        <translation>&amp;Sort into Folders by Name…</translation>
    </message>
    <message>
        <source>ファイル名により、自動的にファイルを分離します</source>
        <translation>Sorts the files into folders by their names</translation>
    </message>
    <message>
        <source>ファイル名のリナンバリング(&amp;R)</source>
        <translation>&amp;Renumber Files…</translation>
    </message>
    <message>
        <source>ファイル名のリナンバリングを行います</source>
        <translation>Gives the selected files numbered names</translation>
    </message>
    <message>
        <source>サムネイル画像の生成(&amp;B)</source>
        <translation>Create Thum&amp;bnail Catalog…</translation>
    </message>
    <message>
        <source>選択した画像の縮小して一覧画像を作成します</source>
        <translation>Creates one picture of thumbnails of the selected pictures</translation>
    </message>
    <message>
        <source>イメージリストのHTML出力(&amp;P)</source>
        <translation>Export &amp;Picture List as HTML…</translation>
    </message>
    <message>
        <source>選択した画像を表示するためのHTMLを生成します</source>
        <translation>Creates an HTML page that shows the selected pictures</translation>
    </message>
    <message>
        <source>フォルダ構造のコピー(&amp;C)</source>
        <translation>&amp;Copy Folder Structure…</translation>
    </message>
    <message>
        <source>ファイルをコピーせず、フォルダ構造のみをコピーします</source>
        <translation>Copies the folders only, without their files</translation>
    </message>
    <message>
        <source>フォルダのインデックスHTML作成(&amp;I)</source>
        <translation>Create Folder &amp;Index HTML…</translation>
    </message>
    <message>
        <source>フォルダ内の画像を一覧表示するHTMLを生成します</source>
        <translation>Creates HTML pages that list the pictures in a folder</translation>
    </message>
    <message>
        <source>News Extractor支援(&amp;N)</source>
        <translation>&amp;News Extractor Support…</translation>
    </message>
    <message>
        <source>News Extractorの分割UUEncodeファイル復元を支援します</source>
        <translation>Helps join the UUEncoded parts that News Extractor saved</translation>
    </message>
    <message>
        <source>一括処理後、リストから削除(&amp;A)</source>
        <translation>Remove from List &amp;after Processing</translation>
    </message>
    <message>
        <source>一括処理を行ったファイルをリストから削除します</source>
        <translation>Removes the processed files from the list</translation>
    </message>
    <message>
        <source>シェル拡張の設定(&amp;H)</source>
        <translation>S&amp;hell Extension Settings…</translation>
    </message>
    <message>
        <source>シェル拡張機能の設定を行います</source>
        <translation>Sets up the shell extension</translation>
    </message>
    <message>
        <source>オプション(&amp;O)</source>
        <translation>&amp;Options…</translation>
    </message>
    <message>
        <source>Velmoraの動作に関する設定を行います</source>
        <translation>Sets how Velmora works</translation>
    </message>
    <message>
        <source>目次(&amp;C)</source>
        <translation>&amp;Contents</translation>
    </message>
    <message>
        <source>ヘルプファイルを表示します</source>
        <translation>Shows the help</translation>
    </message>
    <message>
        <source>キーワード(&amp;K)</source>
        <translation>&amp;Keyword Index</translation>
    </message>
    <message>
        <source>ヘルプからキーワードを検索します</source>
        <translation>Looks up a keyword in the help</translation>
    </message>
    <message>
        <source>ホームページ(&amp;H)</source>
        <translation>&amp;Home Page</translation>
    </message>
    <message>
        <source>このプログラムの最新版を入手できます</source>
        <translation>Get the latest version of this program</translation>
    </message>
    <message>
        <source>はじめにお読みください</source>
        <translation>Read this first</translation>
    </message>
    <message>
        <source>Velmoraについて</source>
        <translation>About Velmora</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>インポート(&amp;I)</source>
        <translation>&amp;Import</translation>
    </message>
    <message>
        <source>エクスポート(&amp;E)</source>
        <translation>&amp;Export</translation>
    </message>
    <message>
        <source>ツール(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>移動(&amp;M)</source>
        <translation>&amp;Move To</translation>
    </message>
    <message>
        <source>ウィンドウに合わせて表示(&amp;W)</source>
        <translation>Fit to &amp;Window</translation>
    </message>
    <message>
        <source>画像全体がプレビューに収まるように縮小して表示します</source>
        <translation>Shrinks the picture to fit the preview</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo Move</translation>
    </message>
    <message>
        <source>直前の移動を元に戻します</source>
        <translation>Moves the files of the last move back</translation>
    </message>
    <message>
        <source>等倍表示の切り替え(&amp;Z)</source>
        <translation>Toggle Actual Si&amp;ze</translation>
    </message>
    <message>
        <source>ウィンドウに合わせた表示と等倍表示を切り替えます</source>
        <translation>Switches the preview between fitting the window and actual size (100 %)</translation>
    </message>
    <message>
        <source>拡大率と位置を保持(&amp;P)</source>
        <translation>Keep Zoom and &amp;Position</translation>
    </message>
    <message>
        <source>次の画像も同じ拡大率と位置で表示します</source>
        <translation>Shows the next picture at the same zoom and position</translation>
    </message>
</context>
<context>
    <name>ControlHook</name>
    <message>
        <source>フック先を特定できません。</source>
        <translation>Cannot find the window to hook.</translation>
    </message>
</context>
<context>
    <name>CopyTree</name>
    <message>
        <source> :作成</source>
        <translation>: created</translation>
    </message>
    <message>
        <source> :失敗 (</source>
        <translation>: failed (</translation>
    </message>
    <message>
        <source>終了しました.</source>
        <translation>Finished.</translation>
    </message>
    <message>
        <source>終了しました. %1 個のフォルダを作成できませんでした.</source>
        <translation>Finished. %1 folder(s) could not be created.</translation>
    </message>
</context>
<context>
    <name>CrcList</name>
    <message>
        <source>%1 行目: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>無効なCSVデータ</source>
        <translation>Invalid CSV data</translation>
    </message>
    <message>
        <source>無効なCRC値</source>
        <translation>Invalid CRC value</translation>
    </message>
    <message>
        <source>無効なファイルサイズ</source>
        <translation>Invalid file size</translation>
    </message>
    <message>
        <source>文字コードが正しくありません</source>
        <translation>Not text in the chosen encoding</translation>
    </message>
    <message>
        <source>改行を含むファイル名は一覧に書き込めません: </source>
        <translation>A file name with a line break cannot be written to a list: </translation>
    </message>
    <message>
        <source>CRCリストの区切り行が見つかりません</source>
        <translation>The CRC list has no separator line</translation>
    </message>
    <message>
        <source>改行を含む文字列は一覧に書き込めません: </source>
        <translation>A text with a line break cannot be written to a list: </translation>
    </message>
</context>
<context>
    <name>DialogPrompts</name>
    <message>
        <source>コメントの編集</source>
        <translation>Edit Comment</translation>
    </message>
    <message>
        <source>画像に関するコメントを入力してください</source>
        <translation>Enter a comment on the picture</translation>
    </message>
</context>
<context>
    <name>FileInfo</name>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>FileOps</name>
    <message>
        <source>通常のファイルではありません</source>
        <translation>Not a regular file</translation>
    </message>
</context>
<context>
    <name>FolderIndex</name>
    <message>
        <source>フォルダを開けません: </source>
        <translation>Cannot open the folder: </translation>
    </message>
</context>
<context>
    <name>HaldexServer</name>
    <message>
        <source>読み込める形式:</source>
        <translation>Formats it reads:</translation>
    </message>
</context>
<context>
    <name>ListFill</name>
    <message>
        <source>一致しました</source>
        <translation>The file matches</translation>
    </message>
    <message>
        <source>ファイルのサイズが違います</source>
        <translation>The file size differs</translation>
    </message>
    <message>
        <source>CRCの結果が違います</source>
        <translation>The CRC differs</translation>
    </message>
    <message>
        <source>ファイルが見つかりません</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>%1 に書き込めません</source>
        <translation>Cannot write %1</translation>
    </message>
</context>
<context>
    <name>LoadImage</name>
    <message>
        <source>すべての画像ファイル|</source>
        <translation>All picture files|</translation>
    </message>
    <message>
        <source>すべてのファイル|*.*</source>
        <translation>All files|*.*</translation>
    </message>
</context>
<context>
    <name>MoveBatch</name>
    <message>
        <source>%1 件のファイルを移動できませんでした</source>
        <translation>%1 file(s) could not be moved</translation>
    </message>
    <message>
        <source>%1 件のファイルを削除できませんでした</source>
        <translation>%1 file(s) could not be deleted</translation>
    </message>
    <message>
        <source>元に戻す履歴が壊れていたため、使わずに %1 として残しました</source>
        <translation>The undo history was damaged; it was kept as %1 and not used</translation>
    </message>
    <message>
        <source>移動を元に戻すための記録を残せませんでした: </source>
        <translation>Could not record the move for undoing: </translation>
    </message>
    <message>
        <source>（ほか %1 件は別の理由）</source>
        <translation> (%1 of them for other reasons)</translation>
    </message>
    <message>
        <source>削除を元に戻すための記録を残せませんでした: </source>
        <translation>Could not record the delete for undoing: </translation>
    </message>
</context>
<context>
    <name>NameActions</name>
    <message>
        <source>自動保存先を選んでください.</source>
        <translation>Choose the folder to sort the files into.</translation>
    </message>
</context>
<context>
    <name>NameBatch</name>
    <message>
        <source>は削除できませんでした.</source>
        <translation> could not be deleted.</translation>
    </message>
</context>
<context>
    <name>NewsExtractorSettings</name>
    <message>
        <source>抽出ログの「区切り文字」はタブ文字である必要があります.
続行しますか？</source>
        <translation>The extract log&apos;s &quot;separator&quot; must be a tab character.
Continue anyway?</translation>
    </message>
    <message>
        <source>抽出ログの「区切り文字」をタブ文字に設定しますか？</source>
        <translation>Set the extract log&apos;s &quot;separator&quot; to a tab character?</translation>
    </message>
    <message>
        <source>抽出ログの「ダブルクォーテーション」はオフである必要があります.
続行しますか？</source>
        <translation>The extract log&apos;s &quot;double quotes&quot; option must be off.
Continue anyway?</translation>
    </message>
    <message>
        <source>抽出ログの「ダブルクォーテーション」をオフに設定しますか？</source>
        <translation>Turn the extract log&apos;s &quot;double quotes&quot; option off?</translation>
    </message>
    <message>
        <source>News Extractorの設定を変更しました。
もう一度抽出しなおしてください。</source>
        <translation>News Extractor&apos;s settings have been changed.
Please extract the articles again.</translation>
    </message>
</context>
<context>
    <name>NewsExtractorWindowAsker</name>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>OutputPrompts</name>
    <message>
        <source>フォント</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>色</source>
        <translation>Color</translation>
    </message>
</context>
<context>
    <name>PartJoin</name>
    <message>
        <source>ファイルが見つからない</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>分割じゃない</source>
        <translation>not split</translation>
    </message>
    <message>
        <source>通常のファイルではない</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>番号が重複している</source>
        <translation>part number appears twice</translation>
    </message>
    <message>
        <source>一時ファイルの作成に失敗しました</source>
        <translation>Could not create a temporary file</translation>
    </message>
    <message>
        <source>結合中にエラーが発生しました.</source>
        <translation>An error occurred while joining.</translation>
    </message>
</context>
<context>
    <name>Registry</name>
    <message>
        <source>UTF-8 のテキストではありません</source>
        <translation>not UTF-8 text</translation>
    </message>
    <message>
        <source>見出し行 &quot;%1&quot; がありません</source>
        <translation>the header line &quot;%1&quot; is missing</translation>
    </message>
    <message>
        <source>キーの行が &quot;]&quot; で終わっていません</source>
        <translation>a key line does not end with &quot;]&quot;</translation>
    </message>
    <message>
        <source>キーの名前が空です</source>
        <translation>a key name is empty</translation>
    </message>
    <message>
        <source>値がキーの外にあります</source>
        <translation>a value stands outside any key</translation>
    </message>
    <message>
        <source>値の行を解釈できません</source>
        <translation>a value line cannot be read</translation>
    </message>
    <message>
        <source>解釈できない行です</source>
        <translation>a line cannot be read</translation>
    </message>
    <message>
        <source>見出し行がありません</source>
        <translation>the header line is missing</translation>
    </message>
    <message>
        <source>設定ファイルをロックできません: %1: %2</source>
        <translation>Cannot lock the settings file: %1: %2</translation>
    </message>
    <message>
        <source>設定ファイル「%1」を読み取れません（%2）。設定は初期値で続けますが、このファイルには書き込みません。</source>
        <translation>Cannot read the settings file &quot;%1&quot; (%2). Velmora goes on with the default settings and does not write to this file.</translation>
    </message>
    <message>
        <source>%1 行目: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>設定ファイル「%1」を読み取れませんでした（%2）。元のファイルは「%3」として残し、設定は初期値で続けます。</source>
        <translation>Could not read the settings file &quot;%1&quot; (%2). The file was kept as &quot;%3&quot;; Velmora goes on with the default settings.</translation>
    </message>
    <message>
        <source>設定ファイル「%1」を読み取れませんでした。</source>
        <translation>Could not read the settings file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>設定ファイルのフォルダを作れません: %1</source>
        <translation>Cannot create the settings folder: %1</translation>
    </message>
    <message>
        <source>設定ファイル「%1」を読み取れないため、書き込みませんでした（%2）。</source>
        <translation>The settings file &quot;%1&quot; was not written because it cannot be read (%2).</translation>
    </message>
    <message>
        <source>設定ファイル「%1」を読み取れず、別名で残すこともできません。</source>
        <translation>Cannot read the settings file &quot;%1&quot;, and cannot keep it under another name either.</translation>
    </message>
    <message>
        <source>設定ファイルに書き込めません: %1</source>
        <translation>Cannot write the settings file: %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; のデータを設定できません</source>
        <translation>Cannot set the value &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; のデータ型が不正です</source>
        <translation>The value &apos;%1&apos; has the wrong type</translation>
    </message>
</context>
<context>
    <name>Series</name>
    <message>
        <source>はすでに存在します</source>
        <translation> already exists</translation>
    </message>
    <message>
        <source>シリーズ名が空です</source>
        <translation>The series name is empty</translation>
    </message>
    <message>
        <source>はシリーズ名に使えません</source>
        <translation> cannot be used as a series name</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Haldex.DLLがインストールされていません.
Velmoraが動作するために必須です</source>
        <translation>Haldex.DLL is not installed.
Velmora cannot run without it.</translation>
    </message>
    <message>
        <source>Haldex.DLL Ver 1.1以降が必要です.</source>
        <translation>Velmora needs Haldex.DLL version 1.1 or later.</translation>
    </message>
</context>
<context>
    <name>TextCodec</name>
    <message>
        <source>文字コードに変換できない文字が含まれています: </source>
        <translation>Contains characters the chosen encoding cannot hold: </translation>
    </message>
</context>
<context>
    <name>TextLines</name>
    <message>
        <source>シンボリックリンクなので置き換えません</source>
        <translation>A symbolic link; not replaced</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>Not a regular file</translation>
    </message>
</context>
<context>
    <name>UndoMoves</name>
    <message>
        <source>元に戻す履歴が壊れていたため、使わずに %1 として残しました</source>
        <translation>The undo history was damaged; it was kept as %1 and not used</translation>
    </message>
    <message>
        <source>元に戻す履歴を読めませんでした: </source>
        <translation>Could not read the undo history: </translation>
    </message>
    <message>
        <source>元に戻せる移動はありません</source>
        <translation>There is no move to undo</translation>
    </message>
    <message>
        <source>元に戻しています...</source>
        <translation>Undoing...</translation>
    </message>
    <message>
        <source>元に戻す履歴を更新できませんでした: </source>
        <translation>Could not update the undo history: </translation>
    </message>
    <message>
        <source>%1 件のファイルを元に戻しました</source>
        <translation>%1 file(s) moved back</translation>
    </message>
    <message>
        <source>%1 件のファイルは移動後に変更または削除されていたため、元に戻しませんでした</source>
        <translation>%1 file(s) were not moved back because they were changed or deleted after the move</translation>
    </message>
    <message>
        <source>%1 件のファイルは元の名前が使われていたため、元に戻しませんでした</source>
        <translation>%1 file(s) were not moved back because their original names are taken</translation>
    </message>
    <message>
        <source>%1 件のファイルを元に戻せませんでした: </source>
        <translation>Could not move back %1 file(s): </translation>
    </message>
    <message>
        <source>残りの %1 件はもう一度「元に戻す」で戻せます</source>
        <translation>Undo again to move back the remaining %1</translation>
    </message>
    <message>
        <source>%1 件のファイルは完全に削除したため、元に戻せません</source>
        <translation>%1 file(s) were deleted for good and cannot be brought back</translation>
    </message>
</context>
<context>
    <name>velmora::FileListModel</name>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>サイズ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>日時</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>ファイルリストを更新中...</source>
        <translation>Updating the file list...</translation>
    </message>
    <message>
        <source>フォルダを検索中 : </source>
        <translation>Searching folder: </translation>
    </message>
</context>
<context>
    <name>velmora::FolderBrowserDialog</name>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>velmora::OtherFolderDialog</name>
    <message>
        <source>その他のフォルダ</source>
        <translation>Other Folder</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>フォルダ %1 は存在しません。作成しますか？</source>
        <translation>The folder %1 does not exist. Create it?</translation>
    </message>
    <message>
        <source>フォルダ %1 を作成できませんでした。</source>
        <translation>Could not create the folder %1.</translation>
    </message>
</context>
<context>
    <name>velmora::TClassPanel</name>
    <message>
        <source>分類</source>
        <translation>Class</translation>
    </message>
    <message>
        <source>フォルダ名</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>編集</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>フォルダが見つかりません: %1</source>
        <translation>Folder not found: %1</translation>
    </message>
</context>
<context>
    <name>velmora::TFormAbout</name>
    <message>
        <source>画像整理ユーティリティ</source>
        <translation>Picture sorting utility</translation>
    </message>
</context>
<context>
    <name>velmora::TFormCopyTree</name>
    <message>
        <source>フォルダ・ツリー構造のコピー</source>
        <translation>Copy Folder Structure</translation>
    </message>
    <message>
        <source>コピー元</source>
        <translation>Copy from</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>コピー先</source>
        <translation>Copy to</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>コピー元の選択</source>
        <translation>Choose the folder to copy from</translation>
    </message>
    <message>
        <source>コピー先の選択</source>
        <translation>Choose the folder to copy to</translation>
    </message>
</context>
<context>
    <name>velmora::TFormDeletePrompt</name>
    <message>
        <source>削除の確認</source>
        <translation>Confirm Delete</translation>
    </message>
    <message>
        <source>このファイルを削除してよろしいですか？</source>
        <translation>Delete this file?</translation>
    </message>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>ファイル名 : </source>
        <translation>File name: </translation>
    </message>
    <message>
        <source>場所 :</source>
        <translation>Location:</translation>
    </message>
    <message>
        <source>サイズ : </source>
        <translation>Size: </translation>
    </message>
    <message>
        <source>高さ :</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>幅 :</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>はい</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>すべてはい</source>
        <translation>Yes to All</translation>
    </message>
    <message>
        <source>いいえ</source>
        <translation>No</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>プレビュー</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>このファイルをごみ箱に移動してよろしいですか？</source>
        <translation>Move this file to the trash?</translation>
    </message>
    <message>
        <source>このファイルはごみ箱に移動できません。
完全に削除してよろしいですか？</source>
        <translation>This file cannot be moved to the trash.
Delete it for good?</translation>
    </message>
</context>
<context>
    <name>velmora::TFormEditCSV</name>
    <message>
        <source>CSV/CRCの編集</source>
        <translation>Edit CSV/CRC List</translation>
    </message>
    <message>
        <source>ファイルの説明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>サイズ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>画像サイズ</source>
        <translation>Picture size</translation>
    </message>
    <message>
        <source>コメント</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>コメントの編集</source>
        <translation>Edit Comment</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>CSV/CRCリストを開く</source>
        <translation>Open CSV/CRC List</translation>
    </message>
    <message>
        <source>CSV/CRCリストを保存</source>
        <translation>Save CSV/CRC List</translation>
    </message>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>velmora::TFormEditClass</name>
    <message>
        <source>分類フォルダの登録</source>
        <translation>Class Folder</translation>
    </message>
    <message>
        <source>分類名</source>
        <translation>Class</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse…</translation>
    </message>
</context>
<context>
    <name>velmora::TFormExportHTML</name>
    <message>
        <source>イメージリストの出力</source>
        <translation>Export Picture List</translation>
    </message>
    <message>
        <source>タイトル</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>出力の種類</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>イメージ</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>イメージへのリンク</source>
        <translation>Links to the pictures</translation>
    </message>
    <message>
        <source>イメージのプレビューとリンク</source>
        <translation>Previews linked to the pictures</translation>
    </message>
    <message>
        <source>リンク先</source>
        <translation>Link to</translation>
    </message>
    <message>
        <source>index.html (存在する場合のみ)</source>
        <translation>index.html (only where it exists)</translation>
    </message>
    <message>
        <source>index.html (自動で生成)</source>
        <translation>index.html (created too)</translation>
    </message>
    <message>
        <source>リンクのパス</source>
        <translation>Link paths</translation>
    </message>
    <message>
        <source>HTMLとの相対パス</source>
        <translation>Relative to the page</translation>
    </message>
    <message>
        <source>「file:///」と絶対パス</source>
        <translation>&quot;file:///&quot; and absolute path</translation>
    </message>
    <message>
        <source>プレビューの横幅</source>
        <translation>Preview width</translation>
    </message>
    <message>
        <source>指定しない</source>
        <translation>Not set</translation>
    </message>
    <message>
        <source>作成</source>
        <translation>Create</translation>
    </message>
</context>
<context>
    <name>velmora::TFormGenerateThumbnail</name>
    <message>
        <source>サムネイル画像の生成</source>
        <translation>Create Thumbnail Catalog</translation>
    </message>
    <message>
        <source>タイトル</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>フォント</source>
        <translation>Font…</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>縮小画像の幅</source>
        <translation>Thumbnail width</translation>
    </message>
    <message>
        <source>縮小画像の高さ</source>
        <translation>Thumbnail height</translation>
    </message>
    <message>
        <source>1行あたりの画像数</source>
        <translation>Pictures per row</translation>
    </message>
    <message>
        <source>背景の色</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>選択</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>JPEGの画質</source>
        <translation>JPEG quality</translation>
    </message>
    <message>
        <source>サイズ優先</source>
        <translation>Smaller</translation>
    </message>
    <message>
        <source>画質優先</source>
        <translation>Better</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>サムネイル画像を保存</source>
        <translation>Save Thumbnail Catalog</translation>
    </message>
</context>
<context>
    <name>velmora::TFormMain</name>
    <message>
        <source>画像整理ユーティリティ Velmora</source>
        <translation>Velmora Picture Sorter</translation>
    </message>
    <message>
        <source>移動</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>[Space]:移動</source>
        <translation>[Space]: Move</translation>
    </message>
    <message>
        <source>フォルダから選択</source>
        <translation>Add Folder</translation>
    </message>
    <message>
        <source>場所: </source>
        <translation>Location: </translation>
    </message>
    <message>
        <source>アドレス: </source>
        <translation>Address: </translation>
    </message>
    <message>
        <source>%1を開けませんでした。
ウェブブラウザなど、開くためのアプリケーションが見つかりません。

%2</source>
        <translation>Could not open %1.
No application to open it, such as a web browser, was found.

%2</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>the help</translation>
    </message>
    <message>
        <source>ヘルプのキーワード</source>
        <translation>the help&apos;s keyword index</translation>
    </message>
    <message>
        <source>ホームページ</source>
        <translation>the home page</translation>
    </message>
    <message>
        <source>その他のフォルダ</source>
        <translation>Other Folder…</translation>
    </message>
    <message>
        <source>登録されていないほかのフォルダに移動します</source>
        <translation>Moves the files to a folder that is not in the class list</translation>
    </message>
    <message>
        <source>ファイル名を変更できませんでした: </source>
        <translation>Could not rename the file: </translation>
    </message>
    <message>
        <source>ファイル名に / は使えません</source>
        <translation>A file name cannot contain /</translation>
    </message>
    <message>
        <source>移動先のフォルダ %1 が利用できません</source>
        <translation>The destination folder %1 is not available</translation>
    </message>
</context>
<context>
    <name>velmora::TFormOption</name>
    <message>
        <source>スキップする</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>サイズを比較し、同じなら上書き、違うなら確認</source>
        <translation>Compare sizes: overwrite if equal, else ask</translation>
    </message>
    <message>
        <source>サイズと内容を比較し、同じなら上書き、違うなら確認 （低速）</source>
        <translation>Compare sizes and contents: overwrite if equal, else ask (slow)</translation>
    </message>
    <message>
        <source>上書きする</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>確認する</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>動作の設定</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>動作</source>
        <translation>General</translation>
    </message>
    <message>
        <source>一括処理</source>
        <translation>Name Tidying</translation>
    </message>
    <message>
        <source>自動分類</source>
        <translation>Sorting</translation>
    </message>
    <message>
        <source>同名ファイルが存在する場合の動作</source>
        <translation>When a file of the same name exists</translation>
    </message>
    <message>
        <source>フォルダ追加時、サブフォルダも検索</source>
        <translation>Include subfolders when adding a folder</translation>
    </message>
    <message>
        <source>ロードできないファイルで上書きしない</source>
        <translation>Never overwrite with a file that cannot be loaded</translation>
    </message>
    <message>
        <source>テキストファイルの文字コード</source>
        <translation>Encoding of text files</translation>
    </message>
    <message>
        <source>表示言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>自動</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>次回の起動時から有効になります</source>
        <translation>Takes effect when Velmora next starts</translation>
    </message>
    <message>
        <source>ファイル名に対する処理</source>
        <translation>File names</translation>
    </message>
    <message>
        <source>括弧つき数字を除去</source>
        <translation>Remove numbers in parentheses</translation>
    </message>
    <message>
        <source>ハイフンつき数字を除去</source>
        <translation>Remove numbers after a hyphen</translation>
    </message>
    <message>
        <source>すべて小文字に変換する</source>
        <translation>Make all lower case</translation>
    </message>
    <message>
        <source>次の拡張子のファイルを削除</source>
        <translation>Delete files with these extensions</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>次の拡張子を変換</source>
        <translation>Change these extensions</translation>
    </message>
    <message>
        <source>数字として扱う文字</source>
        <translation>Characters counted as digits</translation>
    </message>
    <message>
        <source>添え字として許す文字数</source>
        <translation>Characters allowed as a suffix</translation>
    </message>
    <message>
        <source>移動と表示</source>
        <translation>Moving and Preview</translation>
    </message>
    <message>
        <source>移動後に次のファイルを選択</source>
        <translation>Select the next file after moving</translation>
    </message>
    <message>
        <source>数字キー (1～9) でその番号の分類へ移動</source>
        <translation>Move with the number keys (1–9) to the class of that number</translation>
    </message>
    <message>
        <source>ウィンドウに合わせて表示</source>
        <translation>Fit the preview to the window</translation>
    </message>
    <message>
        <source>ごみ箱に移動する</source>
        <translation>Delete files to the trash</translation>
    </message>
    <message>
        <source>進む方向に先読みする画像の数</source>
        <translation>Pictures to read ahead</translation>
    </message>
</context>
<context>
    <name>velmora::TFormOverwritePrompt</name>
    <message>
        <source>上書き確認</source>
        <translation>Confirm Overwrite</translation>
    </message>
    <message>
        <source>移動先に同じ名前のファイルがあります。</source>
        <translation>A file of the same name is already at the destination.</translation>
    </message>
    <message>
        <source>すでに存在するファイル</source>
        <translation>Existing file</translation>
    </message>
    <message>
        <source>新しいファイル</source>
        <translation>New file</translation>
    </message>
    <message>
        <source>上書きする</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>すべて上書きする</source>
        <translation>Overwrite All</translation>
    </message>
    <message>
        <source>上書きしない</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>すべて上書きしない</source>
        <translation>Skip All</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>ファイル名 : </source>
        <translation>File name: </translation>
    </message>
    <message>
        <source>場所 :</source>
        <translation>Location:</translation>
    </message>
    <message>
        <source>サイズ : </source>
        <translation>Size: </translation>
    </message>
    <message>
        <source>高さ :</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>幅 :</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>プレビュー</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>velmora::TFormRenumber</name>
    <message>
        <source>ファイル名のリナンバリング</source>
        <translation>Renumber Files</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>新ファイル名</source>
        <translation>New name</translation>
    </message>
    <message>
        <source>拡張子</source>
        <translation>Extension</translation>
    </message>
    <message>
        <source>上へ</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下へ</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>プレビュー</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>開始番号</source>
        <translation>Start at</translation>
    </message>
    <message>
        <source>数値桁数</source>
        <translation>Digits</translation>
    </message>
    <message>
        <source>新ファイル名「%1」には「/」を使えません。</source>
        <translation>The new name &quot;%1&quot; cannot hold &quot;/&quot;.</translation>
    </message>
    <message>
        <source>新ファイル名「%1」が長すぎます（255バイトまで）。</source>
        <translation>The new name &quot;%1&quot; is too long (255 bytes at most).</translation>
    </message>
    <message>
        <source>新ファイル名が空です。</source>
        <translation>The new name is empty.</translation>
    </message>
    <message>
        <source>どのファイルの名前も変更していません。</source>
        <translation>No file has been renamed.</translation>
    </message>
    <message>
        <source>「%1」を「%2」に変更できませんでした（%3）。</source>
        <translation>Could not rename &quot;%1&quot; to &quot;%2&quot; (%3).</translation>
    </message>
    <message>
        <source>すべてのファイルを元の名前に戻しました。</source>
        <translation>Every file has been given back its old name.</translation>
    </message>
    <message>
        <source>次のファイルは元の名前に戻せませんでした:</source>
        <translation>These files could not be given back their old names:</translation>
    </message>
    <message>
        <source>%1 … 元の名前「%2」（%3）</source>
        <translation>%1 … old name &quot;%2&quot; (%3)</translation>
    </message>
</context>
<context>
    <name>velmora::TFormReport</name>
    <message>
        <source>結果</source>
        <translation>Results</translation>
    </message>
</context>
<context>
    <name>velmora::TFormSeriesList</name>
    <message>
        <source>シリーズの再分類</source>
        <translation>Review Series</translation>
    </message>
    <message>
        <source>以下のシリーズ名が検出されました。</source>
        <translation>These series were found.</translation>
    </message>
    <message>
        <source>ここで誤って検出されたシリーズを、手動で分類しなおすことができます。</source>
        <translation>Series found by mistake can be combined into the right ones here.</translation>
    </message>
    <message>
        <source>シリーズ名</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>ファイル数</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>まとめる</source>
        <translation>Combine</translation>
    </message>
</context>
<context>
    <name>velmora::TFormToolBarCustomize</name>
    <message>
        <source>ツールバーのカスタマイズ</source>
        <translation>Customize Toolbar</translation>
    </message>
    <message>
        <source>ツールバーに表示するボタンをチェックしてください</source>
        <translation>Check the buttons to show on the toolbar</translation>
    </message>
</context>
<context>
    <name>velmora::TFormToolNewsExtractor</name>
    <message>
        <source>NewsExtractor支援</source>
        <translation>News Extractor Support</translation>
    </message>
    <message>
        <source>投稿者</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>番号</source>
        <translation>Part</translation>
    </message>
    <message>
        <source>分割数</source>
        <translation>Parts</translation>
    </message>
    <message>
        <source>連結</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>自動連結</source>
        <translation>Join All</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>標準</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>記事名＋ファイル名</source>
        <translation>Subject + file name</translation>
    </message>
    <message>
        <source>差出人別フォルダ</source>
        <translation>A folder per sender</translation>
    </message>
</context>
<context>
    <name>velmora::TPreviewPane</name>
    <message>
        <source>ロードできません.</source>
        <translation>Cannot load.</translation>
    </message>
    <message>
        <source>画像が壊れています（読めた部分だけを表示）</source>
        <translation>The picture is damaged (only the part that could be read is shown)</translation>
    </message>
    <message>
        <source>画像が大きすぎます</source>
        <translation>The picture is too large</translation>
    </message>
    <message>
        <source>読み込み中: %1</source>
        <translation>Loading: %1</translation>
    </message>
</context>
<context>
    <name>velmora::VelmoraApplication</name>
    <message>
        <source>不明なエラーが発生しました.</source>
        <translation>An unknown error occurred.</translation>
    </message>
</context>
</TS>
