object Form1: TForm1
  Left = 197
  Top = 110
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'Тишанник'
  ClientHeight = 325
  ClientWidth = 403
  Color = clBtnFace
  DefaultMonitor = dmDesktop
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsStayOnTop
  Icon = MAINICON
  OldCreateOrder = False
  ActiveControl = btn_doit
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object lbl_selTime: TLabel
    Left = 8
    Top = 184
    Width = 144
    Height = 23
    Caption = 'Выберите время'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -21
    Font.Name = 'Times New Roman'
    Font.Style = []
    ParentFont = False
  end
  object lbl_minut: TLabel
    Left = 112
    Top = 216
    Width = 48
    Height = 55
    Caption = '00'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -48
    Font.Name = 'Times New Roman'
    Font.Style = []
    ParentFont = False
    ParentShowHint = False
    ShowHint = True
    Hint = 'Минуты'
  end
  object lbl_hour: TLabel
    Left = 24
    Top = 216
    Width = 48
    Height = 55
    Caption = '00'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -48
    Font.Name = 'Times New Roman'
    Font.Style = []
    ParentFont = False
    ParentShowHint = False
    ShowHint = True
    Hint = 'Часы'
  end
  object lbl_selDate: TLabel
    Left = 8
    Top = 8
    Width = 136
    Height = 23
    Caption = 'Выберите дату:'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -21
    Font.Name = 'Times New Roman'
    Font.Style = []
    ParentFont = False
  end
  object lbl_dvtch: TLabel
    Left = 96
    Top = 211
    Width = 12
    Height = 55
    Caption = ':'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -48
    Font.Name = 'Times New Roman'
    Font.Style = []
    ParentFont = False
    ParentShowHint = False
    ShowHint = True
    Hint = 'Минуты'
  end
  object lbl_Date: TLabel
    Left = 152
    Top = 8
    Width = 5
    Height = 23
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -21
    Font.Name = 'Times New Roman'
    Font.Style = []
    ParentFont = False
  end
  object lbl_ost1: TLabel
    Left = 12
    Top = 48
    Width = 361
    Height = 31
    Caption = 'До выключения компьютера'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -27
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object lbl_ost2: TLabel
    Left = 135
    Top = 96
    Width = 116
    Height = 31
    Caption = 'осталось:'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -27
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object lbl_ostvr: TLabel
    Left = 204
    Top = 144
    Width = 7
    Height = 31
    Alignment = taRightJustify
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -27
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object lbl_osts: TLabel
    Left = 220
    Top = 144
    Width = 47
    Height = 31
    Alignment = taRightJustify
    Caption = 'сек.'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -27
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object Label2: TLabel
    Left = 12
    Top = 184
    Width = 231
    Height = 31
    Caption = 'Выбранное время:'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -27
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object Label1: TLabel
    Left = 60
    Top = 224
    Width = 7
    Height = 31
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -27
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object Calendar1: TCalendar
    Left = 24
    Top = 40
    Width = 320
    Height = 121
    ParentShowHint = False
    ShowHint = False
    StartOfWeek = 1
    TabOrder = 0
    OnChange = Calendar1Change
  end
  object SpinButton1: TSpinButton
    Left = 360
    Top = 40
    Width = 25
    Height = 121
    UpGlyph.Data = {
      424D0E0100000000000036000000280000000900000006000000010020000000
      0000D80000000000000000000000000000000000000000808000008080000080
      8000008080000080800000808000008080000080800000808000008080000000
      0000000000000000000000000000000000000000000000000000008080000080
      8000008080000000000000000000000000000000000000000000008080000080
      8000008080000080800000808000000000000000000000000000008080000080
      8000008080000080800000808000008080000080800000000000008080000080
      8000008080000080800000808000008080000080800000808000008080000080
      8000008080000080800000808000}
    DownGlyph.Data = {
      424D0E0100000000000036000000280000000900000006000000010020000000
      0000D80000000000000000000000000000000000000000808000008080000080
      8000008080000080800000808000008080000080800000808000008080000080
      8000008080000080800000000000008080000080800000808000008080000080
      8000008080000080800000000000000000000000000000808000008080000080
      8000008080000080800000000000000000000000000000000000000000000080
      8000008080000080800000000000000000000000000000000000000000000000
      0000000000000080800000808000008080000080800000808000008080000080
      8000008080000080800000808000}
    TabOrder = 1
    OnDownClick = SpinButton1DownClick
    OnUpClick = SpinButton1UpClick
  end
  object SpinButton3: TSpinButton
    Left = 72
    Top = 216
    Width = 25
    Height = 57
    UpGlyph.Data = {
      424D0E0100000000000036000000280000000900000006000000010020000000
      0000D80000000000000000000000000000000000000000808000008080000080
      8000008080000080800000808000008080000080800000808000008080000000
      0000000000000000000000000000000000000000000000000000008080000080
      8000008080000000000000000000000000000000000000000000008080000080
      8000008080000080800000808000000000000000000000000000008080000080
      8000008080000080800000808000008080000080800000000000008080000080
      8000008080000080800000808000008080000080800000808000008080000080
      8000008080000080800000808000}
    DownGlyph.Data = {
      424D0E0100000000000036000000280000000900000006000000010020000000
      0000D80000000000000000000000000000000000000000808000008080000080
      8000008080000080800000808000008080000080800000808000008080000080
      8000008080000080800000000000008080000080800000808000008080000080
      8000008080000080800000000000000000000000000000808000008080000080
      8000008080000080800000000000000000000000000000000000000000000080
      8000008080000080800000000000000000000000000000000000000000000000
      0000000000000080800000808000008080000080800000808000008080000080
      8000008080000080800000808000}
    TabOrder = 2
    OnDownClick = SpinButton3DownClick
    OnUpClick = SpinButton3UpClick
  end
  object SpinButton2: TSpinButton
    Left = 160
    Top = 216
    Width = 25
    Height = 57
    UpGlyph.Data = {
      424D0E0100000000000036000000280000000900000006000000010020000000
      0000D80000000000000000000000000000000000000000808000008080000080
      8000008080000080800000808000008080000080800000808000008080000000
      0000000000000000000000000000000000000000000000000000008080000080
      8000008080000000000000000000000000000000000000000000008080000080
      8000008080000080800000808000000000000000000000000000008080000080
      8000008080000080800000808000008080000080800000000000008080000080
      8000008080000080800000808000008080000080800000808000008080000080
      8000008080000080800000808000}
    DownGlyph.Data = {
      424D0E0100000000000036000000280000000900000006000000010020000000
      0000D80000000000000000000000000000000000000000808000008080000080
      8000008080000080800000808000008080000080800000808000008080000080
      8000008080000080800000000000008080000080800000808000008080000080
      8000008080000080800000000000000000000000000000808000008080000080
      8000008080000080800000000000000000000000000000000000000000000080
      8000008080000080800000000000000000000000000000000000000000000000
      0000000000000080800000808000008080000080800000808000008080000080
      8000008080000080800000808000}
    TabOrder = 3
    OnDownClick = SpinButton2DownClick
    OnUpClick = SpinButton2UpClick
  end
  object GroupBox1: TGroupBox
    Left = 208
    Top = 184
    Width = 169
    Height = 81
    Caption = 'Выберите действие'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'Times New Roman'
    Font.Style = []
    ParentFont = False
    TabOrder = 4
    OnClick = GroupBox1Click
    object rb1: TRadioButton
      Left = 16
      Top = 24
      Width = 113
      Height = 17
      Caption = 'Выключить'
      Checked = True
      TabOrder = 0
      TabStop = True
      OnClick = GroupBox1Click
    end
    object rb2: TRadioButton
      Left = 16
      Top = 40
      Width = 121
      Height = 17
      Caption = 'Перезагрузить'
      TabOrder = 1
      OnClick = GroupBox1Click
    end
    object rb3: TRadioButton
      Left = 16
      Top = 56
      Width = 113
      Height = 17
      Caption = 'В спячку'
      TabOrder = 2
      OnClick = GroupBox1Click
    end
  end
  object btn_doit: TButton
    Left = 200
    Top = 272
    Width = 185
    Height = 41
    Caption = 'Выключить'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -27
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    ParentFont = False
    ParentShowHint = False
    ShowHint = True
    Hint = 'Заплонировать действие на заданное время'
    TabOrder = 5
    OnClick = btn_doitClick
  end
  object BitBtn_canc: TBitBtn
    Left = 117
    Top = 272
    Width = 169
    Height = 41
    Caption = ' отменить'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -27
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    ParentFont = False
    Kind = bkCancel
    TabOrder = 6
    Visible = False
    OnClick = BitBtn_cancClick
  end
  object tm_dvtch: TTimer
    Interval = 500
    OnTimer = tm_dvtchTimer
  end
  object tm_act: TTimer
    Enabled = False
    OnTimer = tm_actTimer
  end
  object XPManifest1: TXPManifest
  end
  object ctic: TCoolTrayIcon
    Icon = MAINICON
    IconIndex = 0
    CycleInterval = 0
    MinimizeToTray = True
    OnClick = cticClick
  end
end
